// A UDP relay on loopback that loses datagrams: games connect to its port, it passes
// what they send to a server's port and the answers back, dropping each datagram, either
// way, with the given probability (a seeded draw, so a run can be repeated). It counts
// what it passed and what it dropped. The relay runs on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace stuntline::net::testing {

class LossyRelay {
 public:
  LossyRelay(std::uint16_t serverPort, double loss, unsigned seed = 1) : loss_(loss), random_(seed) {
    server_.sin_family = AF_INET;
    server_.sin_port = htons(serverPort);
    server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    front_ = boundSocket();
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(front_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    thread_.join();
    for (auto& [client, fd] : upstream_) ::close(fd);
    ::close(front_);
  }
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  std::uint16_t port() const { return port_; }
  std::uint64_t passed() const { return passed_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  using Address = std::pair<std::uint32_t, std::uint16_t>;

  static int boundSocket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    return fd;
  }

  bool lose() {
    const bool lost = std::uniform_real_distribution<double>(0, 1)(random_) < loss_;
    ++(lost ? dropped_ : passed_);
    return lost;
  }

  void run() {
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      std::vector<Address> owners{{0, 0}};
      for (const auto& [client, fd] : upstream_) {
        fds.push_back({fd, POLLIN, 0});
        owners.push_back(client);
      }
      if (::poll(fds.data(), fds.size(), 5) <= 0) continue;
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) continue;
        if (i == 0) {
          // From a game: on to the server through that game's own upstream socket, so the
          // server tells the games apart as it would without the relay.
          const Address client{from.sin_addr.s_addr, from.sin_port};
          auto it = upstream_.find(client);
          if (it == upstream_.end()) it = upstream_.emplace(client, boundSocket()).first;
          if (!lose())
            ::sendto(it->second, buffer.data(), static_cast<std::size_t>(n), 0,
                     reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
        } else if (!lose()) {
          sockaddr_in to{};
          to.sin_family = AF_INET;
          to.sin_addr.s_addr = owners[i].first;
          to.sin_port = owners[i].second;
          ::sendto(front_, buffer.data(), static_cast<std::size_t>(n), 0,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
      }
    }
  }

  double loss_;
  std::mt19937 random_;
  sockaddr_in server_{};
  int front_ = -1;
  std::uint16_t port_ = 0;
  std::map<Address, int> upstream_;  // touched by the relay's thread only, until it stops
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> passed_{0}, dropped_{0};
  std::thread thread_;
};

}  // namespace stuntline::net::testing
