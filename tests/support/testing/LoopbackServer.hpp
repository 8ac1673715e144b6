// A room server for a test: on loopback, on a free port (so tests running side by side
// never meet), in a thread of its own, with whatever else `options` sets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/net/EmbeddedServer.hpp"

namespace stuntline::net::testing {

inline std::unique_ptr<EmbeddedServer> startLoopbackServer(ServerOptions options = {}) {
  options.bindAddress = "127.0.0.1";
  options.port = 0;
  std::string error;
  auto server = EmbeddedServer::start(std::move(options), &error);
  EXPECT_TRUE(server) << error;
  return server;
}

// "127.0.0.1:PORT" of the server, as a game's --server takes it.
inline std::string addressOf(const EmbeddedServer& server) {
  return "127.0.0.1:" + std::to_string(server.port());
}

}  // namespace stuntline::net::testing
