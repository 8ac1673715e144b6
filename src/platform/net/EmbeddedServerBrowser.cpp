// The browser build's embedded room server: a page can neither bind a port nor run the
// server's thread, so none is started and the caller is told why.
#include "platform/net/EmbeddedServer.hpp"

namespace stuntline::net {

std::unique_ptr<EmbeddedServer> EmbeddedServer::start(ServerOptions, std::string* error, int) {
  if (error) *error = "online races are not available in the browser yet";
  return nullptr;
}

EmbeddedServer::~EmbeddedServer() = default;

}  // namespace stuntline::net
