// Simulated time for network tests: a stepped clock, a memory network on it, and the room
// servers started on that network, which step() polls in the test's own thread. Games
// given links() connect through the network and read the stepped clock, so a test runs
// servers and games frame by frame and nothing it waits for can come late.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/EmbeddedServer.hpp"
#include "platform/net/MemoryTransport.hpp"
#include "platform/net/NetworkLinks.hpp"

namespace stuntline::net::testing {

class SteppedNetwork {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60;

  explicit SteppedNetwork(LinkConditions conditions = {})
      : clock(std::make_shared<SteppedTime>()), network(std::make_shared<MemoryNetwork>(clock, conditions)) {}

  NetworkLinks links() const { return {clock, network}; }

  // A room server on the network (port 0 in the options picks a free one), held here
  // and polled by step(); null with `error` set when its port is taken.
  EmbeddedServer* serve(ServerOptions options, std::string* error = nullptr) {
    options.clock = clock;
    options.transport = network;
    std::string ignored;
    auto server = EmbeddedServer::start(std::move(options), error ? error : &ignored);
    if (!server) return nullptr;
    servers_.push_back(std::move(server));
    return servers_.back().get();
  }

  // Shuts the server down at once: its endpoint goes, and its peers hear it close.
  void close(EmbeddedServer* server) {
    std::erase_if(servers_, [server](const auto& s) { return s.get() == server; });
  }
  // One round of every server, in the order they were started.
  void step() {
    for (auto& s : servers_) s->step();
  }
  void advance(double seconds) { clock->advanceSeconds(seconds); }
  // Seconds of simulated time since the network was made.
  double elapsed() const { return clock->seconds() - start_; }

  std::shared_ptr<SteppedTime> clock;
  std::shared_ptr<MemoryNetwork> network;

 private:
  double start_ = clock->seconds();
  std::vector<std::unique_ptr<EmbeddedServer>> servers_;
};

}  // namespace stuntline::net::testing
