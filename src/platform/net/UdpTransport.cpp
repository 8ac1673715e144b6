// The real transport: endpoints are NetHosts, UDP sockets spoken to through ENet.
#include "platform/net/NetHost.hpp"

namespace stuntline::net {

namespace {

class UdpTransport final : public Transport {
 public:
  std::unique_ptr<NetEndpoint> listen(const std::string& address, std::uint16_t port, std::size_t maxPeers,
                                      std::string* error, ListenLimits limits) override {
    return NetHost::listen(address, port, maxPeers, error, limits);
  }
  std::unique_ptr<NetEndpoint> client(std::size_t maxConnections, std::string* error,
                                      const std::string& address) override {
    return NetHost::client(maxConnections, error, address);
  }
};

}  // namespace

std::shared_ptr<Transport> udpTransport() {
  // Stateless: one shared instance is no mutable global state.
  static const std::shared_ptr<Transport> transport = std::make_shared<UdpTransport>();
  return transport;
}

}  // namespace stuntline::net
