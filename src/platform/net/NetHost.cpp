#include "platform/net/NetHost.hpp"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <enet/time.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <random>
#include <unordered_map>
#include <vector>

namespace stuntline::net {

namespace {

constexpr std::size_t kChannels = 3;
// Bigger packets are refused by ENet itself before they are put together.
constexpr std::size_t kMaxPacketBytes = 16 * 1024;
// Socket buffers: a server round that takes a few milliseconds under load must not find
// its socket overflowed, or ENet resends reliable messages only after a timeout. The
// system caps what it grants (net.core.rmem_max / wmem_max).
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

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

// ENet reads at most this many datagrams in one enet_host_service call.
constexpr int kReadsPerCall = 256;
// A round gives up draining after this many calls (a socket refilled faster than it is
// read); what is left waits for the next round.
constexpr int kCallsPerRound = 64;
// The notice a listening host sends to an address whose connection it gave up on for
// silence, when that address speaks again (a stopped process that goes on, say): the
// other side's connection is gone, and it hears so at once instead of resending into
// nothing. Addresses are kept this long, at most this many, and told at most this often.
constexpr std::array<enet_uint8, 16> kForgottenNotice = {'s', 't', 'u', 'n', 't', 'l', 'i', 'n',
                                                         'e', ' ', 'f', 'o', 'r', 'g', 'o', 't'};
constexpr enet_uint32 kForgetAfterMs = 120000;
constexpr std::size_t kMostForgotten = 1024;
constexpr enet_uint32 kNoticeEveryMs = 250;

std::uint64_t addressKey(const ENetAddress& a) { return (std::uint64_t{a.host} << 16) | a.port; }

// A handshake younger than this is never pushed out for a newer one: a burst of real
// clients finishes its handshakes within a round trip.
constexpr enet_uint32 kHandshakeGraceMs = 100;

bool isHalfOpen(const ENetPeer& p) {
  return p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p.state == ENET_PEER_STATE_CONNECTION_PENDING ||
         p.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

// A datagram that asks for a new connection: no peer number yet, and a CONNECT command
// first (docs of ENet's protocol header: a 16-bit peer field with flags, an optional sent
// time, then the commands).
bool isConnectRequest(const enet_uint8* data, std::size_t size) {
  if (size < 3) return false;
  const auto field = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
  const std::uint16_t flags = field & ENET_PROTOCOL_HEADER_FLAG_MASK;
  const std::uint16_t peer = field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  if (peer != ENET_PROTOCOL_MAXIMUM_PEER_ID || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return false;
  const std::size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  return size > at && (data[at] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

void sizeBuffers(ENetHost* host) {
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
}

}  // namespace

struct NetHost::Impl {
  std::unique_ptr<ENetHost, HostDeleter> host;
  std::unordered_map<PeerId, ENetPeer*> peers;
  PeerId nextId = 1;

  // Admission of new connections; only listening hosts have limits.
  bool limited = false;
  ListenLimits limits;
  bool admittedConnect = false;

  // The round marker: a datagram the host sends to its own socket in the middle of a
  // round, when the round has taken in something ENet must acknowledge. ENet processes
  // every datagram queued ahead of it, and the marker ends the enet_host_service call
  // before ENet sends anything after receiving, so the acknowledgements wait for flush()
  // and travel with what the round's handler queued. A round of unreliable datagrams
  // alone (the racing bikes' states) has nothing to acknowledge: ENet has nothing to send
  // when the socket runs dry, and no marker is needed. The token keeps anyone else from
  // ending a round.
  std::array<enet_uint8, 16> token{};
  ENetAddress self{};
  bool markerSent = false, markerSeen = false, draining = false;
  std::uint64_t markersSeen = 0;
  int readsThisCall = 0;
  // Events ENet returned during the drain, handed over before those it queued.
  std::vector<ENetEvent> direct;

  // Listening: the address of every connection, and those given up on for silence (with
  // ENet's clock when, and when last told).
  struct Forgotten {
    enet_uint32 since = 0, told = 0;
  };
  std::unordered_map<PeerId, ENetAddress> addresses;
  std::unordered_map<std::uint64_t, Forgotten> forgotten;
  // Connecting: the peers whose other side has said it forgot them, ended after the drain.
  std::vector<ENetPeer*> forgottenBy;

  void forget(PeerId id, bool timedOut) {
    auto it = addresses.find(id);
    if (it == addresses.end()) return;
    if (timedOut) {
      if (forgotten.size() >= kMostForgotten) forgotten.clear();
      forgotten[addressKey(it->second)] = {host->serviceTime, 0};
    }
    addresses.erase(it);
  }

  // A datagram from an address given up on: answered with the notice (1), else 0.
  int answerForgotten(ENetHost* h) {
    auto it = forgotten.find(addressKey(h->receivedAddress));
    if (it == forgotten.end()) return 0;
    const enet_uint32 now = h->serviceTime;
    if (ENET_TIME_DIFFERENCE(now, it->second.since) > kForgetAfterMs) {
      forgotten.erase(it);
      return 0;
    }
    if (it->second.told == 0 || ENET_TIME_DIFFERENCE(now, it->second.told) >= kNoticeEveryMs) {
      it->second.told = now == 0 ? 1 : now;
      ENetBuffer notice{const_cast<enet_uint8*>(kForgottenNotice.data()), kForgottenNotice.size()};
      enet_socket_send(h->socket, &h->receivedAddress, &notice, 1);
    }
    return 1;
  }

  // The notice from the other side of one of this host's connections.
  bool noticeForgotten(ENetHost* h, const enet_uint8* data, std::size_t size) {
    if (size != kForgottenNotice.size() || std::memcmp(data, kForgottenNotice.data(), size) != 0)
      return false;
    for (ENetPeer* p = h->peers; p < h->peers + h->peerCount; ++p)
      if (p->state == ENET_PEER_STATE_CONNECTED && p->data && p->address.host == h->receivedAddress.host &&
          p->address.port == h->receivedAddress.port &&
          std::find(forgottenBy.begin(), forgottenBy.end(), p) == forgottenBy.end())
        forgottenBy.push_back(p);
    return true;
  }
  DatagramFigures figures;

  Impl() {
    std::random_device seed;
    for (auto& b : token) b = static_cast<enet_uint8>(seed());
  }

  void install() {
    // ENet hands the intercept only the host; the compressor's context is the host's one
    // free pointer (no compressor is set, so ENet itself never reads it).
    host->compressor.context = this;
    host->intercept = &Impl::onDatagram;
  }

  static int ENET_CALLBACK onDatagram(ENetHost* h, ENetEvent*) {
    auto* self = static_cast<Impl*>(h->compressor.context);
    ++self->readsThisCall;
    const enet_uint8* data = h->receivedData;
    const std::size_t size = h->receivedDataLength;
    if (size == self->token.size() && h->receivedAddress.host == self->self.host &&
        h->receivedAddress.port == self->self.port && std::memcmp(data, self->token.data(), size) == 0) {
      self->markerSeen = true;
      ++self->markersSeen;
      return -1;  // ends this enet_host_service call here, before it sends
    }
    // The notice of a server that gave this game up (outside ENet, never acknowledged).
    if (!self->limited && self->noticeForgotten(h, data, size)) return 1;
    // ENet stamps a datagram with its send time when it holds a command to acknowledge.
    if (self->draining && !self->markerSent && size >= 2 &&
        (data[0] & (ENET_PROTOCOL_HEADER_FLAG_SENT_TIME >> 8)))
      self->sendMarker();
    if (!self->limited) return 0;
    if (isConnectRequest(data, size)) {
      // A new connection from an address given up on starts afresh.
      if (!self->forgotten.empty()) self->forgotten.erase(addressKey(h->receivedAddress));
      if (!self->admit(h->receivedAddress)) {
        ++self->figures.refusedConnects;
        return 1;  // dropped before ENet gives it a slot
      }
      return 0;
    }
    if (!self->forgotten.empty()) return self->answerForgotten(h);
    return 0;
  }

  // Handshakes under way, oldest first, as they were first seen.
  struct Handshake {
    ENetPeer* peer;
    enet_uint32 connectId;
    enet_uint32 since;  // ENet's clock when first seen
  };
  std::deque<Handshake> handshakes;

  static bool stillHalfOpen(const Handshake& h) {
    return h.peer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT && h.peer->connectID == h.connectId;
  }

  // A handshake seen for the first time is given the short timeout and joins the queue.
  void track(ENetPeer& p) {
    const enet_uint32 ms = limits.handshakeTimeoutMs;
    if (p.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p.timeoutMaximum == ms) return;
    enet_peer_timeout(&p, 0, ms, ms);
    handshakes.push_back({&p, p.connectID, host->serviceTime});
  }

  // Gives up the oldest handshake (from `host` only, when given) that has had time to
  // finish; false when there is none.
  bool evictOldest(const enet_uint32* fromHost) {
    for (auto it = handshakes.begin(); it != handshakes.end();) {
      if (!stillHalfOpen(*it)) {
        it = handshakes.erase(it);
        continue;
      }
      if (ENET_TIME_DIFFERENCE(host->serviceTime, it->since) < kHandshakeGraceMs) return false;
      if (fromHost && it->peer->address.host != *fromHost) {
        ++it;
        continue;
      }
      enet_peer_reset(it->peer);
      handshakes.erase(it);
      ++figures.refusedConnects;
      return true;
    }
    return false;
  }

  // A connection request is let in when its address holds fewer slots than it may and
  // fewer handshakes than allowed are under way. Otherwise the oldest handshake that is
  // still unfinished after a round trip's grace (of that address, or of all) makes room: a
  // flood of requests that never finish their handshake pushes out only its own, and a
  // real client, whose handshake takes one round trip, still gets in. With nothing old
  // enough to push out the request is dropped, and the client's ENet asks again.
  bool admit(const ENetAddress& from) {
    std::size_t halfOpen = 0, sameAddress = 0, free = 0;
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
      if (p->state == ENET_PEER_STATE_DISCONNECTED) {
        ++free;
        continue;
      }
      if (isHalfOpen(*p)) ++halfOpen, track(*p);
      if (p->address.host == from.host) ++sameAddress;
    }
    if (sameAddress >= limits.maxPeersPerAddress) {
      if (!evictOldest(&from.host)) return false;
    } else if (halfOpen >= limits.maxHalfOpen || free == 0) {
      // With every slot taken ENet would drop the request unseen: an unfinished
      // handshake gives up its slot instead.
      if (!evictOldest(nullptr)) return false;
    }
    admittedConnect = true;
    return true;
  }

  // Handshakes begun this round get the short timeout: a slot that is not finished soon
  // is free again within it instead of ENet's usual 30 seconds.
  void hurryHandshakes() {
    if (!admittedConnect) return;
    admittedConnect = false;
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) track(*p);
    std::erase_if(handshakes, [](const Handshake& h) { return !stillHalfOpen(h); });
  }

  bool knowSelf() {
    if (self.port != 0) return true;
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) != 0 || bound.port == 0) return false;
    self.port = bound.port;
    // A socket bound to every interface hears itself on loopback.
    self.host = bound.host == ENET_HOST_ANY ? htonl(INADDR_LOOPBACK) : bound.host;
    return true;
  }

  // Queues the marker behind what waits on the socket now; it ends the round there.
  void sendMarker() {
    if (!knowSelf()) return;
    ENetBuffer marker{token.data(), token.size()};
    markerSent = enet_socket_send(host->socket, &self, &marker, 1) > 0;
    if (markerSent) ++figures.markers;
  }

  // Takes in every datagram queued on the socket; events wait in ENet's dispatch queue.
  void drain() {
    if (!knowSelf()) {
      // Nothing was sent from this socket yet, so nothing can be waiting for it.
      enet_host_service(host.get(), nullptr, 0);
      return;
    }
    markerSent = markerSeen = false;
    draining = true;
    const std::uint64_t markersBefore = markersSeen;
    for (int call = 0; call < kCallsPerRound;) {
      readsThisCall = 0;
      // ENet is handed an event to fill: a handshake it finishes without one leaves the
      // peer half connected until the event is dispatched, and the first message of the
      // peer, which travels in the datagram that finishes the handshake, would be thrown
      // away and only arrive again when the peer resends it half a second later. With an
      // event the peer is connected at once; the call ends there, and the event waits in
      // `direct` until the round hands the events over.
      ENetEvent event{};
      const int r = enet_host_service(host.get(), &event, 0);
      if (r > 0) {
        direct.push_back(event);
        continue;
      }
      ++call;
      if (markerSeen) break;
      // A datagram longer than ENet's buffer, or a receive error (a port-unreachable
      // notice, say): ENet gives up the call there. The queue behind it is still read.
      if (r < 0) {
        ++figures.cut;
        continue;
      }
      if (readsThisCall < kReadsPerCall) break;  // the socket ran dry
    }
    draining = false;
    takeCounts(markersSeen - markersBefore);
  }

  void takeCounts(std::uint64_t markers) {
    figures.sent += host->totalSentPackets;
    figures.received += host->totalReceivedPackets - markers;
    host->totalSentPackets = 0;
    host->totalReceivedPackets = 0;
  }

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
                                         std::string* error, ListenLimits limits) {
  if (!ensureEnet(error)) return nullptr;
  ENetAddress addr{};
  addr.port = port;
  if (address.empty() || address == "0.0.0.0") {
    addr.host = ENET_HOST_ANY;
  } else if (enet_address_set_host(&addr, address.c_str()) != 0) {
    if (error) *error = "cannot resolve the address '" + address + "'";
    return nullptr;
  }
  if (maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    if (error)
      *error = "cannot listen with " + std::to_string(maxPeers) +
               " connection slots: one socket holds at most " + std::to_string(ENET_PROTOCOL_MAXIMUM_PEER_ID);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->host.reset(enet_host_create(&addr, maxPeers, kChannels, 0, 0));
  if (!impl->host) {
    if (error) *error = "cannot listen on " + address + ":" + std::to_string(port) + " (in use?)";
    return nullptr;
  }
  impl->host->maximumPacketSize = kMaxPacketBytes;
  impl->host->duplicatePeers = limits.maxPeersPerAddress;
  sizeBuffers(impl->host.get());
  // With port 0 the system picked one; read it back.
  ENetAddress bound{};
  if (enet_socket_get_address(impl->host->socket, &bound) == 0) impl->host->address.port = bound.port;
  impl->limited = true;
  impl->limits = limits;
  impl->install();
  return std::unique_ptr<NetHost>(new NetHost(std::move(impl)));
}

std::unique_ptr<NetHost> NetHost::client(std::size_t maxConnections, std::string* error,
                                         const std::string& address) {
  if (!ensureEnet(error)) return nullptr;
  ENetAddress bind{};
  if (!address.empty() && enet_address_set_host_ip(&bind, address.c_str()) != 0) {
    if (error) *error = "cannot use the address '" + address + "' for a client socket";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->host.reset(enet_host_create(address.empty() ? nullptr : &bind, maxConnections, kChannels, 0, 0));
  if (!impl->host) {
    if (error) *error = "cannot open a client socket" + (address.empty() ? "" : " on " + address);
    return nullptr;
  }
  impl->install();
  impl->host->maximumPacketSize = kMaxPacketBytes;
  // One socket carrying many connections (the load generator) needs the server's room;
  // the game's single connection does with the usual buffers.
  if (maxConnections > 1) sizeBuffers(impl->host.get());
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
    p->data = nullptr;  // the slot may serve a new connection, which gets an id of its own
    impl_->peers.erase(peer);
    impl_->addresses.erase(peer);
  }
}

// Hands one ENet event on as an Event; 1 when it was one, 0 for none.
int NetHost::dispatch(void* event, const Handler& handler) {
  ENetEvent& e = *static_cast<ENetEvent*>(event);
  Event out;
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      out.kind = Event::Kind::Connected;
      // Outgoing connections already carry an id; incoming ones get theirs now.
      out.peer = e.peer->data ? Impl::idOf(e.peer) : impl_->adopt(e.peer);
      if (impl_->limited) impl_->addresses[out.peer] = e.peer->address;
      enet_peer_timeout(e.peer, 0, 0, 0);  // back to ENet's usual limits
      // ENet slows a peer down when its round-trip time wavers, holding reliable messages
      // back and dropping unreliable ones. The room traffic is small and sent at fixed
      // rates (and capped by the server), so the throttle is kept fully open instead.
      enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                   ENET_PEER_PACKET_THROTTLE_SCALE, 0);
      handler(out);
      return 1;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      out.kind = Event::Kind::Disconnected;
      out.peer = Impl::idOf(e.peer);
      out.code = e.data;
      out.timedOut = e.data == 0;
      if (impl_->limited) impl_->forget(out.peer, out.timedOut);
      impl_->peers.erase(out.peer);
      e.peer->data = nullptr;
      if (out.peer != 0) handler(out);
      return 1;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      out.peer = Impl::idOf(e.peer);
      out.data = std::span<const std::uint8_t>(e.packet->data, e.packet->dataLength);
      out.delivery = static_cast<Delivery>(e.channelID < kChannels ? e.channelID : 0);
      if (out.peer != 0) handler(out);
      enet_packet_destroy(e.packet);
      return 1;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
  return 0;
}

int NetHost::endForgotten(const Handler& handler) {
  int count = 0;
  std::vector<ENetPeer*> ended;
  ended.swap(impl_->forgottenBy);
  for (ENetPeer* p : ended) {
    const PeerId id = Impl::idOf(p);
    if (id == 0 || !impl_->peers.contains(id)) continue;
    enet_peer_reset(p);
    p->data = nullptr;
    impl_->peers.erase(id);
    Event out;
    out.kind = Event::Kind::Disconnected;
    out.peer = id;
    out.code = static_cast<std::uint32_t>(DisconnectCode::Forgotten);
    handler(out);
    ++count;
  }
  return count;
}

int NetHost::service(int timeoutMs, const Handler& handler) {
  int count = 0;
  ENetEvent ev;
  const int r =
      enet_host_service(impl_->host.get(), &ev, static_cast<enet_uint32>(timeoutMs < 0 ? 0 : timeoutMs));
  if (r > 0) count += dispatch(&ev, handler);
  if (r < 0) ++impl_->figures.cut;  // a cut datagram ended the call; the next one goes on
  // Everything already received, without another round of sending per event.
  while (enet_host_check_events(impl_->host.get(), &ev) > 0) count += dispatch(&ev, handler);
  count += endForgotten(handler);
  impl_->takeCounts(0);
  return count;
}

int NetHost::receiveRound(int timeoutMs, const Handler& handler) {
  ENetHost* h = impl_->host.get();
  if (timeoutMs > 0) {
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(h->socket, &wait, static_cast<enet_uint32>(timeoutMs));
  }
  impl_->drain();
  int count = endForgotten(handler);
  std::vector<ENetEvent> direct;
  direct.swap(impl_->direct);
  for (ENetEvent& e : direct) count += dispatch(&e, handler);
  ENetEvent ev;
  while (enet_host_check_events(h, &ev) > 0) count += dispatch(&ev, handler);
  impl_->hurryHandshakes();
  return count;
}

void NetHost::waitForAny(std::span<NetHost* const> hosts, int timeoutMs, std::vector<bool>& ready) {
  std::vector<pollfd> fds;
  fds.reserve(hosts.size());
  for (NetHost* h : hosts) fds.push_back({h->impl_->host->socket, POLLIN, 0});
  ready.assign(hosts.size(), false);
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
  for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = (fds[i].revents & POLLIN) != 0;
}

void NetHost::flush() {
  enet_host_flush(impl_->host.get());
  impl_->takeCounts(0);
}

std::uint16_t NetHost::port() const { return impl_->host->address.port; }

std::size_t NetHost::connectedPeers() const { return impl_->host->connectedPeers; }

std::uint64_t NetHost::bytesSent() const { return impl_->host->totalSentData; }
std::uint64_t NetHost::bytesReceived() const { return impl_->host->totalReceivedData; }

DatagramFigures NetHost::datagrams() const { return impl_->figures; }

std::uint32_t NetHost::roundTripMs(PeerId peer) const {
  ENetPeer* p = impl_->find(peer);
  return p ? p->roundTripTime : 0;
}

std::uint32_t NetHost::peerAddress(PeerId peer) const {
  ENetPeer* p = impl_->find(peer);
  return p ? p->address.host : 0;
}

std::uint32_t NetHost::resends(PeerId peer) const {
  ENetPeer* p = impl_->find(peer);
  return p ? p->packetsLost : 0;
}

}  // namespace stuntline::net
