// One synchronous connection to a Redis server, shared by the lobby and the records. It
// connects with a timeout, waits at most its read timeout for an answer, connects again once
// when a request finds it broken, and frees itself when it goes. A request Redis does not
// answer gives a null reply, with the reason kept in lastError(); what a caller does with
// silence (answer from memory, or throw) is the caller's.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The client library's own types, named here so that callers of this header need not see it.
struct redisContext;
struct redisReply;

namespace stuntline::net {

struct RedisReplyDeleter {
  void operator()(redisReply* r) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyDeleter>;

struct RedisTimeouts {
  std::chrono::milliseconds connect{1000};
  // How long one request may wait for its answer (above the longest blocking read asked for).
  std::chrono::milliseconds reads{1000};
};

class RedisConnection {
 public:
  // Told to the owner as they happen, on the thread that made the request.
  struct Signals {
    std::function<void()> broke;    // the connection was broken; a new one was tried
    std::function<void()> silence;  // Redis did not answer
  };

  RedisConnection(std::string host, std::uint16_t port, RedisTimeouts timeouts, Signals signals = {});
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Connects unless connected already; false (and `error`, when given) when Redis cannot be reached.
  bool open(std::string* error);
  // A suspended connection answers nothing without trying (the lobby while Redis is away).
  void suspend(bool on) { suspended_ = on; }

  // One command, each argument as it is (binary safe): Redis's reply, an error reply
  // included; null when Redis did not answer.
  RedisReply run(const std::vector<std::string>& args);
  // Several commands in one round trip whose replies are not needed; false when Redis did not
  // answer. Sent once more on a new connection when the first try finds it broken, so every
  // command in it must be one that may be applied twice without harm.
  bool pipeline(const std::vector<std::vector<std::string>>& commands);

  // Why the last request or connection failed.
  const std::string& lastError() const { return lastError_; }
  // "HOST:PORT", for messages.
  std::string where() const { return host_ + ":" + std::to_string(port_); }

 private:
  void drop();
  static void tell(const std::function<void()>& signal);

  std::string host_;
  std::uint16_t port_;
  RedisTimeouts timeouts_;
  Signals signals_;
  std::atomic<bool> suspended_{false};
  std::string lastError_;
  redisContext* c_ = nullptr;  // owned; freed by drop()
};

}  // namespace stuntline::net
