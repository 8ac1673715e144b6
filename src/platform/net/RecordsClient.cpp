// The game's connection to the records service (see RecordsClient.hpp).
#include "platform/net/RecordsClient.hpp"

#include <charconv>
#include <chrono>

namespace stuntline::net {

// Splits at the last colon, so "a:b:80" gives host "a:b" and port 80. An empty host, an empty port
// or a port of 0 gives none.
std::optional<std::pair<std::string, std::uint16_t>> splitHostPort(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  unsigned port = 0;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, port);
  // from_chars takes no sign or leading space for an unsigned value, and `end != last` turns down
  // trailing text such as "80x". Reading into an unsigned leaves 65536 visible as too large; read
  // straight into 16 bits it could not be told from other range errors by value.
  if (ec != std::errc() || end != last || first == last || port == 0 || port > 65535) return std::nullopt;
  return std::pair{text.substr(0, colon), static_cast<std::uint16_t>(port)};
}

RecordsClient::RecordsClient(std::unique_ptr<NetHost> host, NetHost::PeerId peer)
    : host_(std::move(host)), peer_(peer) {}

RecordsClient::~RecordsClient() {
  // A client destroyed while still connecting also ends its peer; after a Disconnected event there
  // is none left to end.
  if (state_ != State::Closed && host_) {
    host_->disconnectNow(peer_, DisconnectCode::Normal);
  }
}

std::unique_ptr<RecordsClient> RecordsClient::connect(const std::string& host, std::uint16_t port,
                                                      std::string* error, std::uint32_t timeoutMs) {
  auto net = NetHost::client(1, error);
  if (!net) return nullptr;
  const NetHost::PeerId peer = net->connect(host, port, timeoutMs, error);
  // A peer id of 0 means that no connection was started.
  if (!peer) return nullptr;
  return std::unique_ptr<RecordsClient>(new RecordsClient(std::move(net), peer));
}

void RecordsClient::ask(RecordRequestBody request, Handler handler) {
  if (state_ == State::Closed) return;
  // A ride too large to travel is refused here, as the service would refuse it.
  if (const auto* submit = std::get_if<SubmitRequest>(&request);
      submit && submit->claim.ride.size() > kLargestRecordRide) {
    // The handler runs inside ask() in this one case, before it returns. claimFault tests the size
    // before the other fields that could be wrong, so the reason names the size.
    if (handler) handler(Submitted{false, "refused: " + claimFault(submit->claim).value_or(""), false});
    return;
  }
  const std::uint32_t number = nextNumber_++;
  // Stored before sending, and also for a null handler, so that the answer is recognised by its
  // number and not counted as dropped.
  handlers_[number] = std::move(handler);
  if (state_ == State::Connected)
    send(number, request);
  else
    queued_.emplace_back(number, std::move(request));
}

void RecordsClient::send(std::uint32_t number, const RecordRequestBody& request) {
  host_->send(peer_, encodeRecordRequest(RecordRequest{number, request}), Delivery::Reliable);
}

void RecordsClient::event(const NetHost::Event& e) {
  if (e.peer != peer_) return;
  switch (e.kind) {
    case NetHost::Event::Kind::Connected:
      state_ = State::Connected;
      // Requests go out in the order they were asked. The state is already Connected, so later
      // calls to ask() send directly and add nothing to this list.
      for (const auto& [number, request] : queued_) send(number, request);
      queued_.clear();
      break;
    case NetHost::Event::Kind::Disconnected:
      state_ = State::Closed;
      handlers_.clear();
      queued_.clear();
      break;
    case NetHost::Event::Kind::Received: {
      const auto answer = decodeRecordAnswer(e.data, nullptr);
      if (!answer) {
        ++dropped_;
        return;
      }
      const auto it = handlers_.find(answer->number);
      if (it == handlers_.end()) {
        ++dropped_;
        return;
      }
      // The handler leaves the map before it runs: it may call ask() and change the map, and a
      // second answer with the same number finds nothing and is dropped.
      Handler handler = std::move(it->second);
      handlers_.erase(it);
      if (handler) handler(answer->body);
      break;
    }
  }
}

void RecordsClient::poll(int timeoutMs) {
  if (state_ == State::Closed) return;
  host_->service(timeoutMs, [this](const NetHost::Event& e) { event(e); });
  host_->flush();
}

bool RecordsClient::pollUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // `done` is asked once more on the way out, since the last poll may have met it just as time
    // ran out. Polling in steps of 10 ms bounds how late the timeout is noticed.
    if (state_ == State::Closed || std::chrono::steady_clock::now() >= until) return done();
    poll(10);
  }
  return true;
}

}  // namespace stuntline::net
