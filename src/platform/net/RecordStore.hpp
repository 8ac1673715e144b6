// World records kept in Redis: the queue of submitted rides waiting for a verification
// worker, each submission's verdict, and per level two boards (by score, highest first,
// and by time, fastest first) with the ride of every entry kept beside them.
//
// A submission is admitted (rate per player, duplicate ride) and queued in one script, so
// two records servers never both admit the same ride. The queue is a stream read by a
// consumer group: each worker reads new entries as a consumer of its own name, and an
// entry that a worker has held longer than the claim time without settling it (the
// worker died or hangs) is claimed by the next worker that asks. Settling an entry writes
// its verdict and, for an accepted ride, the boards, acknowledges and deletes the entry,
// all in one script that does nothing to the boards when the entry was settled already:
// a ride verified by two workers counts once.
//
// Keys, under a prefix ("stuntline" unless told otherwise):
//   PREFIX:rec:queue               stream of submissions (group "verifiers")
//   PREFIX:rec:verdict:ID          hash: state (waiting, accepted, refused), reason
//   PREFIX:rec:seen:HASH           a ride's bytes were submitted (64-bit FNV-1a, hex)
//   PREFIX:rec:rate:PLAYER:MINUTE  submissions the player made in that minute
//   PREFIX:rec:board:LEVEL:score   sorted set: player -> best verified score
//   PREFIX:rec:board:LEVEL:time    sorted set: player -> best verified time (ms)
//   PREFIX:rec:ride:LEVEL:score    hash: player -> the ride of that entry (likewise time)
//   PREFIX:rec:nick                hash: player -> nick name of the last accepted ride
// Redis keeps them through a restart with its append-only file (scripts/redis).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/RecordsWire.hpp"
#include "platform/net/RedisConnection.hpp"

namespace stuntline::net {

struct RecordStoreOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 6379;
  std::string prefix = "stuntline";
};

// A submission taken from the queue for verification.
struct QueuedClaim {
  std::string id;
  RecordClaim claim;
  bool reclaimed = false;  // taken over from a worker that held it too long
};

class RecordStore {
 public:
  // Null and `error` set when Redis does not answer.
  static std::unique_ptr<RecordStore> connect(RecordStoreOptions options, std::string* error);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Queues the claim unless the player has made `perMinute` submissions this minute or its
  // ride was submitted before: the submission's id, or the reason it was refused. Throws
  // std::runtime_error when Redis does not answer.
  Submitted admit(const RecordClaim& claim, int perMinute);
  // Queues the claim with no check at all (for loading the queue in a measurement).
  std::string enqueue(const RecordClaim& claim);

  // The next submission for worker `consumer`: one another worker has held for longer than
  // `claimAfter`, else a new one, waiting up to `wait` for it. None when there is none.
  std::optional<QueuedClaim> next(const std::string& consumer, std::chrono::milliseconds claimAfter,
                                  std::chrono::milliseconds wait);
  // Writes the verdict (and for an accepted ride the boards) unless the submission was
  // settled already; true when this call settled it.
  bool settle(const QueuedClaim& queued, bool accepted, const std::string& reason);

  Judged verdict(const std::string& id);
  // The top kTopRows of the board and the rows around `player` (two each side), with the
  // player's own rank.
  Standings standings(const std::string& level, Board board, const std::string& player);
  // The ride of the entry at `rank` (from 1).
  RideFound ride(const std::string& level, Board board, std::uint32_t rank);
  // Submissions waiting in the queue, read or not (the stream's length).
  std::size_t queued();

 private:
  explicit RecordStore(RecordStoreOptions options);
  RedisReply run(const std::vector<std::string>& args);
  std::string key(const std::string& rest) const { return options_.prefix + ":rec:" + rest; }
  void ensureGroup();
  RecordStoreOptions options_;
  RedisConnection c_;
};

}  // namespace stuntline::net
