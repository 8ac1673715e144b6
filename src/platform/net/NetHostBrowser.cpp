// The browser build's network host: a page cannot open UDP sockets, so no host can be
// made and every attempt says why. The room service above it then reports online races
// as not available, as it does for any connection that cannot be made.
#include "platform/net/NetHost.hpp"

namespace stuntline::net {

namespace {
constexpr const char* kNoUdp = "online races are not available in the browser yet";
}

struct NetHost::Impl {};

NetHost::NetHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NetHost::~NetHost() = default;

std::unique_ptr<NetHost> NetHost::listen(const std::string&, std::uint16_t, std::size_t, std::string* error,
                                         ListenLimits) {
  if (error) *error = kNoUdp;
  return nullptr;
}

std::unique_ptr<NetHost> NetHost::client(std::size_t, std::string* error, const std::string&) {
  if (error) *error = kNoUdp;
  return nullptr;
}

// No host is ever made, so none of these is reached; they answer as an empty host would.
NetHost::PeerId NetHost::connect(const std::string&, std::uint16_t, std::uint32_t, std::string* error) {
  if (error) *error = kNoUdp;
  return 0;
}
void NetHost::send(PeerId, std::span<const std::uint8_t>, Delivery) {}
void NetHost::sendToMany(std::span<const PeerId>, std::span<const std::uint8_t>, Delivery) {}
void NetHost::disconnect(PeerId, DisconnectCode) {}
void NetHost::disconnectNow(PeerId, DisconnectCode) {}
int NetHost::service(int, const Handler&) { return 0; }
int NetHost::receiveRound(int, const Handler&) { return 0; }
void NetHost::flush() {}
void NetHost::waitForAny(std::span<NetHost* const> hosts, int, std::vector<bool>& ready) {
  ready.assign(hosts.size(), false);
}
std::uint16_t NetHost::port() const { return 0; }
std::size_t NetHost::connectedPeers() const { return 0; }
std::uint64_t NetHost::bytesSent() const { return 0; }
std::uint64_t NetHost::bytesReceived() const { return 0; }
DatagramFigures NetHost::datagrams() const { return {}; }
std::uint32_t NetHost::roundTripMs(PeerId) const { return 0; }
std::uint32_t NetHost::peerAddress(PeerId) const { return 0; }
std::uint32_t NetHost::resends(PeerId) const { return 0; }
int NetHost::dispatch(void*, const Handler&) { return 0; }

}  // namespace stuntline::net
