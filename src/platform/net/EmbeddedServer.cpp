// Starts the server's thread, or leaves a server on a stepped clock to its holder's steps.
#include "platform/net/EmbeddedServer.hpp"

#include <pthread.h>
#include <sched.h>

namespace stuntline::net {

std::unique_ptr<EmbeddedServer> EmbeddedServer::start(ServerOptions options, std::string* error, int cpu) {
  const bool stepped = options.clock && !options.clock->real();
  auto server = RoomServer::create(std::move(options), error);
  if (!server) return nullptr;
  std::unique_ptr<EmbeddedServer> e(new EmbeddedServer());
  e->port_ = server->port();
  e->server_ = std::move(server);
  if (stepped) return e;
  e->thread_ = std::thread([s = e->server_.get(), stop = &e->stop_, cpu] {
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }
    s->run(*stop);
  });
  return e;
}

EmbeddedServer::~EmbeddedServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace stuntline::net
