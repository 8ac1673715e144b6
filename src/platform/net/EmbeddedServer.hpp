// A room server running on its own thread inside another process: the game's fallback
// when nothing answers at the configured local address, and the tests' server. The
// thread owns the server's host; stopping joins it. On a stepped clock (a test's
// simulated time) there is no thread: whoever holds the server polls it with step().
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/net/RoomServer.hpp"

namespace stuntline::net {

class EmbeddedServer {
 public:
  // Null and `error` set when the port cannot be bound (another server has it). With
  // cpu >= 0 the server's thread runs on that processor only.
  static std::unique_ptr<EmbeddedServer> start(ServerOptions options, std::string* error, int cpu = -1);
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Asks the server to say goodbye and stop, without waiting; destroying waits. A server
  // without a thread says goodbye at once, and its next steps send the goodbyes.
  void stop() {
    if (stepped() && !stop_) server_->shutDown();
    stop_ = true;
  }
  // One round of a server without a thread of its own; nothing for one that has.
  void step() {
    if (stepped()) server_->poll(0);
  }
  bool stepped() const { return !thread_.joinable(); }
  // Safe from any thread.
  double clock() const { return server_->clock(); }
  ServerStats stats() const { return server_->stats(); }

 private:
  EmbeddedServer() = default;
  std::unique_ptr<RoomServer> server_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace stuntline::net
