// The records service's front: games connect to it over ENet (a port of its own, apart
// from the rooms) to submit rides, ask after their verdicts, read the boards and fetch a
// board entry's ride to race as a ghost. Everything a game sends is outside input: a
// message that is not a request ends the connection; a claim that cannot be queued
// (size, names, end, score, time: claimFault) is refused with its reason before Redis
// sees it, and the store then refuses a duplicate ride or a player over the rate. It
// never replays a ride itself: the verification workers take the queue (RecordStore).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/NetHost.hpp"
#include "platform/net/RecordStore.hpp"

namespace stuntline::net {

struct RecordsServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0: a free one
  std::size_t maxPeers = 512;
  int submissionsPerMinute = 6;  // per player
  std::function<void(std::string_view)> log;
};

// What the server has done since it started, for its log and its tests.
struct RecordsFigures {
  std::uint64_t requests = 0, queued = 0, refused = 0, malformed = 0;
};

class RecordsServer {
 public:
  // Null and `error` set when the port cannot be bound.
  static std::unique_ptr<RecordsServer> listen(RecordsServerOptions options,
                                               std::unique_ptr<RecordStore> store, std::string* error);
  std::uint16_t port() const { return host_->port(); }
  // Serves whatever arrives within `timeoutMs`.
  void serve(int timeoutMs);
  // Serves until `stop` is set, then says goodbye to every game.
  void run(const std::atomic<bool>& stop);
  const RecordsFigures& figures() const { return figures_; }

 private:
  RecordsServer(RecordsServerOptions options, std::unique_ptr<RecordStore> store,
                std::unique_ptr<NetHost> host);
  void received(NetHost::PeerId peer, std::span<const std::uint8_t> bytes);
  RecordAnswerBody answer(const RecordRequestBody& body);
  void log(const std::string& line) const;

  RecordsServerOptions options_;
  std::unique_ptr<RecordStore> store_;
  std::unique_ptr<NetHost> host_;
  RecordsFigures figures_;
};

}  // namespace stuntline::net
