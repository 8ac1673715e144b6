#include "platform/net/NetHost.hpp"

#include <enet/enet.h>

#include <unordered_map>

namespace stuntline::net {

namespace {

constexpr std::size_t kChannels = 3;
// Bigger packets are refused by ENet itself before they are put together.
constexpr std::size_t kMaxPacketBytes = 16 * 1024;

struct HostDeleter {
  void operator()(ENetHost* h) const { enet_host_destroy(h); }
};

bool ensureEnet(std::string* error) {
  // enet_initialize only sets up the platform's socket layer; calling it again is harmless.
  if (enet_initialize() != 0) {
    if (error) *error = "ENet could not start";
    return false;
  }
  return true;
}

enet_uint32 packetFlags(Delivery d) {
  switch (d) {
    case Delivery::Reliable:
      return ENET_PACKET_FLAG_RELIABLE;
    case Delivery::Sequenced:
      return 0;
    case Delivery::Unreliable:
      return ENET_PACKET_FLAG_UNSEQUENCED;
  }
  return ENET_PACKET_FLAG_RELIABLE;
}

}  // namespace

struct NetHost::Impl {
  std::unique_ptr<ENetHost, HostDeleter> host;
  std::unordered_map<PeerId, ENetPeer*> peers;
  PeerId nextId = 1;

  ENetPeer* find(PeerId id) const {
    auto it = peers.find(id);
    return it == peers.end() ? nullptr : it->second;
  }
  static PeerId idOf(const ENetPeer* p) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(p->data));
  }
  PeerId adopt(ENetPeer* p) {
    const PeerId id = nextId++;
    p->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers[id] = p;
    return id;
  }
};

NetHost::NetHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

NetHost::~NetHost() {
  if (!impl_ || !impl_->host) return;
  for (auto& [id, peer] : impl_->peers)
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(DisconnectCode::Normal));
}

std::unique_ptr<NetHost> NetHost::listen(const std::string& address, std::uint16_t port, std::size_t maxPeers,
                                         std::string* error) {
  if (!ensureEnet(error)) return nullptr;
  ENetAddress addr{};
  addr.port = port;
  if (address.empty() || address == "0.0.0.0") {
    addr.host = ENET_HOST_ANY;
  } else if (enet_address_set_host(&addr, address.c_str()) != 0) {
    if (error) *error = "cannot resolve the address '" + address + "'";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->host.reset(enet_host_create(&addr, maxPeers, kChannels, 0, 0));
  if (!impl->host) {
    if (error) *error = "cannot listen on " + address + ":" + std::to_string(port) + " (in use?)";
    return nullptr;
  }
  impl->host->maximumPacketSize = kMaxPacketBytes;
  // With port 0 the system picked one; read it back.
  ENetAddress bound{};
  if (enet_socket_get_address(impl->host->socket, &bound) == 0) impl->host->address.port = bound.port;
  return std::unique_ptr<NetHost>(new NetHost(std::move(impl)));
}

std::unique_ptr<NetHost> NetHost::client(std::size_t maxConnections, std::string* error) {
  if (!ensureEnet(error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->host.reset(enet_host_create(nullptr, maxConnections, kChannels, 0, 0));
  if (!impl->host) {
    if (error) *error = "cannot open a client socket";
    return nullptr;
  }
  impl->host->maximumPacketSize = kMaxPacketBytes;
  return std::unique_ptr<NetHost>(new NetHost(std::move(impl)));
}

NetHost::PeerId NetHost::connect(const std::string& address, std::uint16_t port, std::uint32_t timeoutMs,
                                 std::string* error) {
  ENetAddress addr{};
  addr.port = port;
  if (enet_address_set_host(&addr, address.c_str()) != 0) {
    if (error) *error = "cannot resolve the address '" + address + "'";
    return 0;
  }
  ENetPeer* p = enet_host_connect(impl_->host.get(), &addr, kChannels, 0);
  if (!p) {
    if (error) *error = "no free connection slot";
    return 0;
  }
  // A connection attempt gives up after timeoutMs; once connected, the usual limits apply.
  enet_peer_timeout(p, 0, timeoutMs, timeoutMs);
  return impl_->adopt(p);
}

void NetHost::send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery) {
  ENetPeer* p = impl_->find(peer);
  if (!p) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), packetFlags(delivery));
  if (enet_peer_send(p, static_cast<enet_uint8>(delivery), packet) != 0) enet_packet_destroy(packet);
}

void NetHost::sendToMany(std::span<const PeerId> peers, std::span<const std::uint8_t> bytes,
                         Delivery delivery) {
  if (peers.empty()) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), packetFlags(delivery));
  for (PeerId id : peers)
    if (ENetPeer* p = impl_->find(id)) enet_peer_send(p, static_cast<enet_uint8>(delivery), packet);
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void NetHost::disconnect(PeerId peer, DisconnectCode code) {
  if (ENetPeer* p = impl_->find(peer)) enet_peer_disconnect_later(p, static_cast<enet_uint32>(code));
}

void NetHost::disconnectNow(PeerId peer, DisconnectCode code) {
  if (ENetPeer* p = impl_->find(peer)) {
    enet_peer_disconnect_now(p, static_cast<enet_uint32>(code));
    impl_->peers.erase(peer);
  }
}

int NetHost::service(int timeoutMs, const Handler& handler) {
  int count = 0;
  ENetEvent ev;
  auto handle = [&](ENetEvent& e) {
    ++count;
    Event out;
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        out.kind = Event::Kind::Connected;
        // Outgoing connections already carry an id; incoming ones get theirs now.
        out.peer = e.peer->data ? Impl::idOf(e.peer) : impl_->adopt(e.peer);
        enet_peer_timeout(e.peer, 0, 0, 0);  // back to ENet's usual limits
        // ENet slows a peer down when its round-trip time wavers, holding reliable messages
        // back and dropping unreliable ones. The room traffic is small and sent at fixed
        // rates (and capped by the server), so the throttle is kept fully open instead.
        enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                     ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        handler(out);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        out.kind = Event::Kind::Disconnected;
        out.peer = Impl::idOf(e.peer);
        out.code = e.data;
        out.timedOut = e.data == 0;
        impl_->peers.erase(out.peer);
        e.peer->data = nullptr;
        handler(out);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        out.peer = Impl::idOf(e.peer);
        out.data = std::span<const std::uint8_t>(e.packet->data, e.packet->dataLength);
        out.delivery = static_cast<Delivery>(e.channelID < kChannels ? e.channelID : 0);
        handler(out);
        enet_packet_destroy(e.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  };
  if (enet_host_service(impl_->host.get(), &ev, static_cast<enet_uint32>(timeoutMs < 0 ? 0 : timeoutMs)) >
      0) {
    handle(ev);
    // Everything already received, without another round of sending per event.
    while (enet_host_check_events(impl_->host.get(), &ev) > 0) handle(ev);
  }
  return count;
}

void NetHost::flush() { enet_host_flush(impl_->host.get()); }

std::uint16_t NetHost::port() const { return impl_->host->address.port; }

std::size_t NetHost::connectedPeers() const { return impl_->host->connectedPeers; }

std::uint64_t NetHost::bytesSent() const { return impl_->host->totalSentData; }
std::uint64_t NetHost::bytesReceived() const { return impl_->host->totalReceivedData; }

std::uint32_t NetHost::roundTripMs(PeerId peer) const {
  ENetPeer* p = impl_->find(peer);
  return p ? p->roundTripTime : 0;
}

}  // namespace stuntline::net
