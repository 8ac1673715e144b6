// A bare room-service client for server tests: it sends whatever bytes it is told to,
// broken ones included, and keeps every message the server sends back. On UDP, or on
// the transport given (a memory network in simulated time, say).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Messages.hpp"
#include "platform/net/NetHost.hpp"

namespace stuntline::net::testing {

class RawClient {
 public:
  // `from`: the loopback address to send from (127.0.0.1 when empty).
  explicit RawClient(std::uint16_t port, const std::string& from = {})
      : RawClient(*udpTransport(), port, from) {}
  RawClient(Transport& transport, std::uint16_t port, const std::string& from = {}) {
    std::string error;
    host_ = transport.client(1, &error, from);
    if (host_) peer_ = host_->connect("127.0.0.1", port, 2000, &error);
  }
  void sendBytes(const std::vector<std::uint8_t>& bytes, Delivery d = Delivery::Reliable) {
    host_->send(peer_, bytes, d);
  }
  void send(const Message& m, Delivery d = Delivery::Reliable) { sendBytes(encode(m), d); }
  void poll(int timeoutMs = 1) {
    host_->service(timeoutMs, [&](const NetEndpoint::Event& e) {
      if (e.kind == NetEndpoint::Event::Kind::Connected) connected = true;
      if (e.kind == NetEndpoint::Event::Kind::Disconnected) disconnected = true, disconnectCode = e.code;
      if (e.kind == NetEndpoint::Event::Kind::Received)
        if (auto d = decode(e.data); d.message) received.push_back(*d.message);
    });
  }
  // The first message of the type received so far, or null.
  const Message* first(MessageType t) const {
    for (const auto& m : received)
      if (m.type == t) return &m;
    return nullptr;
  }
  std::size_t count(MessageType t) const {
    std::size_t n = 0;
    for (const auto& m : received) n += m.type == t;
    return n;
  }
  // Reliable messages this client's transport had to send again (see NetHost::resends).
  std::uint32_t resends() const { return host_->resends(peer_); }
  bool connected = false, disconnected = false;
  std::uint32_t disconnectCode = 0;
  std::vector<Message> received;

 private:
  std::unique_ptr<NetEndpoint> host_;
  NetEndpoint::PeerId peer_ = 0;
};

// Polls every client until `done` holds or a few seconds have passed. Many clients are
// polled without waiting on each.
inline bool pumpUntil(std::vector<RawClient*> clients, const std::function<bool()>& done,
                      double seconds = 5) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const int wait = clients.size() > 8 ? 0 : 1;
  while (std::chrono::steady_clock::now() < until) {
    for (auto* c : clients) c->poll(wait);
    if (wait == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (done()) return true;
  }
  return done();
}

inline Message make(MessageType t, std::function<void(Message&)> fill = {}) {
  Message m;
  m.type = t;
  if (fill) fill(m);
  return m;
}

}  // namespace stuntline::net::testing
