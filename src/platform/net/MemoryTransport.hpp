// A transport inside one process: endpoints of one MemoryNetwork pass packets to each
// other through queues, each packet handed over once the network's clock has reached its
// arrival time. With a stepped clock (TimeSource.hpp) a test runs a server and its
// clients in one thread, frame by frame, and what arrives when is fixed by the steps, not
// by the machine's load.
//
// What it keeps of a real network: the three deliveries (reliable ones arrive in order,
// sequenced ones never behind a newer one, unreliable ones as they come), a one-way delay,
// and loss. A lost unreliable or sequenced packet is gone; a lost reliable one is sent
// again after the resend time and holds back the reliable ones behind it. Handshakes and
// goodbyes are never lost. Connecting to a port nobody listens on ends, after the
// connection's timeout, as it does on UDP: disconnected, timed out. An endpoint that
// takes nothing in for the peer timeout (a stopped process) is given up on by the other
// side, disconnected, timed out; what it sends there later is answered with a notice
// that ends its connection as forgotten, as the real transport answers a peer it forgot.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/net/TimeSource.hpp"
#include "platform/net/Transport.hpp"

namespace stuntline::net {

struct LinkConditions {
  double delaySeconds = 0.002;  // one way
  double loss = 0;              // the share of data packets lost, 0 to 1
  double resendSeconds = 0.1;   // a lost reliable packet arrives this much later
  std::uint32_t seed = 1;       // of the loss
  // An endpoint that has taken nothing in for this long is given up on by its peers.
  double peerTimeoutSeconds = 10;
};

// Packets handed over and lost since the network was made.
struct MemoryFigures {
  std::uint64_t delivered = 0, lost = 0, resent = 0;
};

class MemoryNetwork final : public Transport {
 public:
  explicit MemoryNetwork(std::shared_ptr<TimeSource> clock, LinkConditions conditions = {});
  ~MemoryNetwork() override;
  MemoryNetwork(const MemoryNetwork&) = delete;
  MemoryNetwork& operator=(const MemoryNetwork&) = delete;

  std::unique_ptr<NetEndpoint> listen(const std::string& address, std::uint16_t port, std::size_t maxPeers,
                                      std::string* error, ListenLimits limits = {}) override;
  std::unique_ptr<NetEndpoint> client(std::size_t maxConnections, std::string* error,
                                      const std::string& address = {}) override;

  // For the packets sent from now on.
  void setConditions(const LinkConditions& conditions);
  MemoryFigures figures() const;
  // Whether an endpoint listens on the port.
  bool listening(std::uint16_t port) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace stuntline::net
