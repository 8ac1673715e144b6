// The Redis server a lobby test talks to: the one scripts/test started for the whole run
// (STUNTLINE_TEST_REDIS=HOST:PORT), or else one of the test's own on a free port with its
// files in a temporary folder, stopped and removed at the end. Tests tell their keys
// apart by a prefix of their own, so they can share one server.
// A test that stops and restarts Redis uses a RestartableRedis of its own instead.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "testing/ChildProcess.hpp"

namespace stuntline::net::testing {

// A port nothing listens on now, for `type` (SOCK_STREAM or SOCK_DGRAM).
inline std::uint16_t freePort(int type) {
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool acceptsConnections(const std::string& host, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

inline bool acceptsConnections(const std::filesystem::path& socketFile) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string path = socketFile.string();
  if (path.size() >= sizeof a.sun_path) return false;
  std::copy(path.begin(), path.end(), a.sun_path);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Starts redis-server on `port` with its files in `dir` and waits until it answers on its
// own socket file there, which only this server can have made: so the server that answers
// is this one, and it holds the port (a Redis that cannot bind its port stops at once).
// Null when it did not answer, with the reason; `taken` says the port was another's.
inline std::unique_ptr<ChildProcess> startRedis(const std::string& host, std::uint16_t port,
                                                const std::filesystem::path& dir, bool appendOnly,
                                                std::string* why, bool* taken = nullptr) {
  const std::filesystem::path socketFile = dir / "redis.sock", log = dir / "redis.log";
  std::error_code ec;
  std::filesystem::remove(socketFile, ec);
  std::filesystem::remove(log, ec);
  auto process = std::make_unique<ChildProcess>(
      "redis-server",
      std::vector<std::string>{"--port", std::to_string(port), "--bind", host, "--unixsocket",
                               socketFile.string(), "--dir", dir.string(), "--save", "", "--appendonly",
                               appendOnly ? "yes" : "no"},
      log.string());
  const std::string failed = "Failed listening on port " + std::to_string(port);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (acceptsConnections(socketFile)) return process;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.find(failed) != std::string::npos) {
        if (taken) *taken = true;
        if (why) *why = "port " + std::to_string(port) + " was taken before redis-server could bind it";
        return nullptr;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (why)
    *why = "redis-server did not answer on port " + std::to_string(port) + " (is redis-server installed?)";
  return nullptr;
}

class RedisServer {
 public:
  RedisServer() {
    if (const char* shared = std::getenv("STUNTLINE_TEST_REDIS"); shared && *shared) {
      const std::string v = shared;
      const auto colon = v.rfind(':');
      host = v.substr(0, colon);
      port = static_cast<std::uint16_t>(std::stoi(v.substr(colon + 1)));
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!(ready_ = acceptsConnections(host, port)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return;
    }
    dir_ = std::filesystem::temp_directory_path() / ("stuntline-redis-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    // A free port handed to Redis (which cannot be given a bound socket); taken by another
    // program in between, the next free one.
    bool taken = true;
    for (int attempt = 0; attempt < 5 && taken; ++attempt) {
      taken = false;
      port = freePort(SOCK_STREAM);
      own_ = startRedis(host, port, dir_, false, &why_, &taken);
    }
    ready_ = own_ != nullptr;
  }
  ~RedisServer() {
    own_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  // False, with the reason, when no Redis server answers.
  bool ready(std::string* why) const {
    if (!ready_ && why)
      *why = !why_.empty() ? why_
                           : "no Redis server answers at " + host + ":" + std::to_string(port) +
                                 " (is redis-server installed?)";
    return ready_;
  }
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<ChildProcess> own_;
  bool ready_ = false;
  std::string why_;  // why the server of its own did not start
};

// A Redis server of the test's own on a free port, which the test stops and starts again
// on the same port and files; with an append-only file it keeps its data across that,
// without one it comes back empty. Stopped and its files removed at the end.
class RestartableRedis {
 public:
  explicit RestartableRedis(bool appendOnly) : appendOnly_(appendOnly) {
    dir_ = std::filesystem::temp_directory_path() /
           ("stuntline-redis-" + std::to_string(getpid()) + "-" + std::to_string(port));
    std::filesystem::create_directories(dir_);
  }
  ~RestartableRedis() {
    process_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  RestartableRedis(const RestartableRedis&) = delete;
  RestartableRedis& operator=(const RestartableRedis&) = delete;

  // Starts it and waits until it takes connections; false, with the reason, when it does
  // not. The first start moves to another free port when its own was taken in between;
  // a restart keeps the port its clients know.
  bool start(std::string* why) {
    bool taken = false;
    process_ = startRedis(host, port, dir_, appendOnly_, why, &taken);
    for (int attempt = 0; attempt < 4 && taken && !started_; ++attempt) {
      taken = false;
      port = freePort(SOCK_STREAM);
      process_ = startRedis(host, port, dir_, appendOnly_, why, &taken);
    }
    started_ = started_ || process_ != nullptr;
    return process_ != nullptr;
  }
  // SIGTERM lets it write its files out first, as a Redis stopped in good order does.
  void stop(int sig = SIGTERM) {
    if (process_) process_->stop(sig);
    process_.reset();
  }

  std::string host = "127.0.0.1";
  std::uint16_t port = freePort(SOCK_STREAM);

 private:
  bool appendOnly_;
  bool started_ = false;  // once started, the port stays
  std::filesystem::path dir_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace stuntline::net::testing
