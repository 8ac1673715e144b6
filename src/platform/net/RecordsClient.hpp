// The game's side of the records service: one ENet connection to it, requests sent and
// their answers handed back as they come, never waiting on the network. poll() takes in
// what has arrived and is called once a frame (or in a loop by a tool). Every answer is
// checked as it is read; one that is not an answer, or answers no request of this
// client, is dropped and counted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/NetHost.hpp"
#include "platform/net/RecordsWire.hpp"

namespace stuntline::net {

class RecordsClient {
 public:
  using Handler = std::function<void(const RecordAnswerBody&)>;
  enum class State { Connecting, Connected, Closed };

  // Starts connecting to host:port; null and `error` set when the address does not resolve.
  static std::unique_ptr<RecordsClient> connect(const std::string& host, std::uint16_t port,
                                                std::string* error, std::uint32_t timeoutMs = 3000);
  ~RecordsClient();
  RecordsClient(const RecordsClient&) = delete;
  RecordsClient& operator=(const RecordsClient&) = delete;

  State state() const { return state_; }
  // Sends the request once connected (queued while connecting); `handler` runs from poll()
  // with its answer. Requests left unanswered when the connection closes get no answer.
  void ask(RecordRequestBody request, Handler handler);
  // Takes in what has arrived, waiting up to `timeoutMs`.
  void poll(int timeoutMs = 0);
  // Polls until `done` says so, the connection closes or `timeoutMs` has passed; whether
  // `done` said so. For tools and tests.
  bool pollUntil(const std::function<bool()>& done, int timeoutMs);
  std::size_t waiting() const { return handlers_.size() + queued_.size(); }
  std::uint64_t dropped() const { return dropped_; }

 private:
  RecordsClient(std::unique_ptr<NetHost> host, NetHost::PeerId peer);
  void event(const NetHost::Event& e);
  void send(std::uint32_t number, const RecordRequestBody& request);

  std::unique_ptr<NetHost> host_;
  NetHost::PeerId peer_ = 0;
  State state_ = State::Connecting;
  std::uint32_t nextNumber_ = 1;
  std::map<std::uint32_t, Handler> handlers_;
  std::vector<std::pair<std::uint32_t, RecordRequestBody>> queued_;  // asked before the connection was made
  std::uint64_t dropped_ = 0;
};

// Host and port of "HOST:PORT"; none when it is not that.
std::optional<std::pair<std::string, std::uint16_t>> splitHostPort(const std::string& text);

}  // namespace stuntline::net
