// The records kept in Redis (see RecordStore.hpp), over one hiredis connection.
#include "platform/net/RecordStore.hpp"

#include <hiredis/hiredis.h>

#include <chrono>
#include <stdexcept>

namespace stuntline::net {
namespace {

// The name has to be the same in ensureGroup(), next() and settle(): Redis keeps the list of
// entries handed out but not yet acknowledged per group, and an XACK under another name would
// leave them pending.
constexpr const char* kGroup = "verifiers";
// A verdict is kept a week for the game to ask after.
constexpr const char* kVerdictSeconds = "604800";

// Admits a submission: counts it against the player's minute, refuses a ride seen before,
// queues it and writes its waiting verdict.
//   KEYS: rate:PLAYER:MINUTE, seen:HASH, queue
//   ARGV: most per minute, "PREFIX:rec:verdict:", verdict seconds, then the entry's fields
//         and values
constexpr const char* kAdmit =
    "local n = redis.call('INCR', KEYS[1]) "
    "if n == 1 then redis.call('EXPIRE', KEYS[1], 120) end "
    "if n > tonumber(ARGV[1]) then return {0, 'rate'} end "
    "if not redis.call('SET', KEYS[2], '1', 'NX') then return {0, 'seen'} end "
    "local fields = {} "
    "for i = 4, #ARGV do fields[#fields + 1] = ARGV[i] end "
    "local id = redis.call('XADD', KEYS[3], '*', unpack(fields)) "
    "redis.call('HSET', ARGV[2] .. id, 'state', 'waiting', 'reason', '') "
    "redis.call('EXPIRE', ARGV[2] .. id, ARGV[3]) "
    "return {1, id}";

// Settles a submission once: its verdict, and for an accepted ride the player's entries
// where they improve (a higher score, a shorter time) with their rides; then the entry is
// acknowledged and deleted. 0 when it was settled before (only the acknowledgement then).
//   KEYS: verdict:ID, queue, board:L:score, board:L:time, ride:L:score, ride:L:time, nick
//   ARGV: group, ID, "1" accepted, reason, player, score, time, ride, nick, verdict seconds
constexpr const char* kSettle =
    "local state = redis.call('HGET', KEYS[1], 'state') "
    "local done = state == 'accepted' or state == 'refused' "
    "if not done then "
    "  if ARGV[3] == '1' then "
    "    local s = tonumber(ARGV[6]) "
    "    local old = redis.call('ZSCORE', KEYS[3], ARGV[5]) "
    "    if not old or s > tonumber(old) then "
    "      redis.call('ZADD', KEYS[3], s, ARGV[5]) redis.call('HSET', KEYS[5], ARGV[5], ARGV[8]) end "
    "    local t = tonumber(ARGV[7]) "
    "    old = redis.call('ZSCORE', KEYS[4], ARGV[5]) "
    "    if not old or t < tonumber(old) then "
    "      redis.call('ZADD', KEYS[4], t, ARGV[5]) redis.call('HSET', KEYS[6], ARGV[5], ARGV[8]) end "
    "    redis.call('HSET', KEYS[7], ARGV[5], ARGV[9]) "
    "    redis.call('HSET', KEYS[1], 'state', 'accepted', 'reason', ARGV[4]) "
    "  else "
    "    redis.call('HSET', KEYS[1], 'state', 'refused', 'reason', ARGV[4]) "
    "  end "
    "  redis.call('EXPIRE', KEYS[1], ARGV[10]) "
    "end "
    "redis.call('XACK', KEYS[2], ARGV[1], ARGV[2]) "
    "redis.call('XDEL', KEYS[2], ARGV[2]) "
    "if done then return 0 end "
    "return 1";

// Copies by length rather than up to a zero byte, so a ride holding binary bytes comes through
// whole. Null, nil, integer and array replies give an empty string; error replies keep their text
// because run() puts it in its exception.
std::string text(const redisReply* r) {
  return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR)
             ? std::string(r->str, r->len)
             : std::string();
}

// Takes strings as well as integers, since Redis hands back stream fields as text: "1200" gives
// 1200. Nil, unreadable and overflowing values all become 0, so a caller can't tell them from a
// real 0.
long long integer(const redisReply* r) {
  if (!r) return 0;
  if (r->type == REDIS_REPLY_INTEGER) return r->integer;
  if (r->type == REDIS_REPLY_STRING) {
    try {
      return std::stoll(text(r));
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

double number(const redisReply* r) {
  try {
    return r && r->type == REDIS_REPLY_STRING ? std::stod(text(r)) : 0.0;
  } catch (const std::exception&) {
    return 0.0;
  }
}

bool isArray(const redisReply* r) { return r && r->type == REDIS_REPLY_ARRAY; }

// The flat name, value, name, value list that XADD expects. entryOf() looks for the same names, so
// a field added or renamed here must change there too, or it is silently lost on the way through
// the queue. The number of strings must stay even, or XADD refuses the entry.
std::vector<std::string> claimFields(const RecordClaim& c) {
  return {"player",  c.player,
          "nick",    c.nick,
          "level",   c.level,
          "version", c.version,
          "end",     std::to_string(c.end),
          "score",   std::to_string(c.score),
          "time",    std::to_string(c.timeMs),
          "hash",    c.hash,
          "ride",    c.ride};
}

// A stream entry ([id, [field, value, ...]]) as a queued claim; none when it is not one.
std::optional<QueuedClaim> entryOf(const redisReply* e) {
  if (!isArray(e) || e->elements != 2 || !isArray(e->element[1])) return std::nullopt;
  QueuedClaim q;
  q.id = text(e->element[0]);
  const redisReply* f = e->element[1];
  // Stepping by two with the i + 1 bound ignores a trailing name without a value. Unknown names
  // are skipped and absent ones leave the claim's member as it was built, so entries written with
  // a different set of fields can still be read.
  for (std::size_t i = 0; i + 1 < f->elements; i += 2) {
    const std::string name = text(f->element[i]);
    const redisReply* v = f->element[i + 1];
    RecordClaim& c = q.claim;
    if (name == "player")
      c.player = text(v);
    else if (name == "nick")
      c.nick = text(v);
    else if (name == "level")
      c.level = text(v);
    else if (name == "version")
      c.version = text(v);
    else if (name == "end")
      c.end = static_cast<std::uint8_t>(integer(v));
    else if (name == "score")
      c.score = static_cast<std::int32_t>(integer(v));
    else if (name == "time")
      c.timeMs = static_cast<std::int32_t>(integer(v));
    else if (name == "hash")
      c.hash = text(v);
    else if (name == "ride")
      c.ride = text(v);
  }
  return q;
}

}  // namespace

// The connection waits two seconds to connect and ten for an answer: above the longest
// wait a request blocks for (next()).
RecordStore::RecordStore(RecordStoreOptions options)
    : options_(std::move(options)),
      c_(options_.host, options_.port, RedisTimeouts{std::chrono::seconds(2), std::chrono::seconds(10)}) {}

RecordStore::~RecordStore() = default;

// The group has to exist before a store is handed out, because next() reads through it. A failure
// in either step ends in a null pointer, with the exception from creating the group turned into
// text for the caller.
std::unique_ptr<RecordStore> RecordStore::connect(RecordStoreOptions options, std::string* error) {
  std::unique_ptr<RecordStore> store(new RecordStore(std::move(options)));
  if (!store->c_.open(error)) return nullptr;
  try {
    store->ensureGroup();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  return store;
}

// A request Redis does not answer, or answers with an error, throws, so that no caller
// takes silence for an answer.
RedisReply RecordStore::run(const std::vector<std::string>& args) {
  RedisReply r = c_.run(args);
  if (!r) throw std::runtime_error("Redis at " + c_.where() + " does not answer: " + c_.lastError());
  // The server's own error text must stay in the message: ensureGroup() recognizes an existing
  // group by finding BUSYGROUP in it.
  if (r->type == REDIS_REPLY_ERROR)
    throw std::runtime_error("Redis refused " + args.front() + ": " + text(r.get()));
  return r;
}

void RecordStore::ensureGroup() {
  try {
    // Starting at 0 makes a new group deliver entries queued before it existed. MKSTREAM creates
    // an empty queue when there is none, which XGROUP CREATE would otherwise refuse.
    run({"XGROUP", "CREATE", key("queue"), kGroup, "0", "MKSTREAM"});
  } catch (const std::runtime_error& e) {
    // The group is there already (another server or worker made it).
    if (std::string(e.what()).find("BUSYGROUP") == std::string::npos) throw;
  }
}

// Counting, duplicate check and queueing run in one script, so two servers admitting the same ride
// at once can't both queue it. With perMinute at 5 the fifth submission passes and the sixth is
// refused. Refused attempts count too, but one refused for its rate isn't marked as seen and may
// be sent again later.
Submitted RecordStore::admit(const RecordClaim& claim, int perMinute) {
  // Whole minutes since the epoch, so the counter's key changes by itself: second 125 falls in
  // minute 2, second 180 starts minute 3 with a fresh count. The old counter then expires in
  // Redis.
  const auto minute =
      std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // The "3" tells EVAL how many of the following strings are KEYS; the rest become ARGV. Both are
  // read by position in kAdmit, so adding or moving one here means renumbering the script.
  std::vector<std::string> args = {"EVAL",
                                   kAdmit,
                                   "3",
                                   key("rate:" + claim.player + ":" + std::to_string(minute)),
                                   key("seen:" + rideDigest(claim.ride)),
                                   key("queue"),
                                   std::to_string(perMinute),
                                   key("verdict:"),
                                   kVerdictSeconds};
  // These must come last: the script passes everything from ARGV[4] on to XADD. Nine pairs fill
  // ARGV[4] to ARGV[21].
  for (auto& f : claimFields(claim)) args.push_back(std::move(f));
  const RedisReply r = run(args);
  // The script answers with a pair: 1 and the new entry's id, or 0 and the reason word.
  if (!isArray(r.get()) || r->elements != 2) throw std::runtime_error("Redis gave an admission no answer");
  const bool queued = integer(r->element[0]) == 1;
  const std::string what = text(r->element[1]);
  if (queued) return {true, what};
  if (what == "rate")
    return {false, "too many submissions from this player: at most " + std::to_string(perMinute) +
                       " a minute; try again in a minute"};
  return {false, "this ride was submitted before"};
}

// Queues without admit()'s rate count and duplicate check, so the same ride can be queued more
// than once. The id Redis gives the entry also names its verdict, which is why the verdict is
// written second.
std::string RecordStore::enqueue(const RecordClaim& claim) {
  std::vector<std::string> args = {"XADD", key("queue"), "*"};
  for (auto& f : claimFields(claim)) args.push_back(std::move(f));
  const std::string id = text(run(args).get());
  run({"HSET", key("verdict:" + id), "state", "waiting", "reason", ""});
  run({"EXPIRE", key("verdict:" + id), kVerdictSeconds});
  return id;
}

// Hands out one claim at a time and leaves it pending under this consumer until settle()
// acknowledges it. If the worker dies first, a later call by any worker picks the claim up again,
// once it has been idle for claimAfter. That makes claimAfter the longest a judgement should take:
// beyond it a second worker may be given the same claim.
std::optional<QueuedClaim> RecordStore::next(const std::string& consumer,
                                             std::chrono::milliseconds claimAfter,
                                             std::chrono::milliseconds wait) {
  // An entry another worker has held too long first: XAUTOCLAIM from the oldest pending one.
  {
    // Starts from 0-0 on each call, so the oldest overdue entry comes first. Claiming resets its
    // idle time, which keeps other workers from taking it straight away. The reply holds the next
    // cursor, then the entries.
    const RedisReply r = run({"XAUTOCLAIM", key("queue"), kGroup, consumer,
                              std::to_string(claimAfter.count()), "0-0", "COUNT", "1"});
    if (isArray(r.get()) && r->elements >= 2 && isArray(r->element[1]))
      for (std::size_t i = 0; i < r->element[1]->elements; ++i)
        if (auto q = entryOf(r->element[1]->element[i])) {
          // Tells the caller that this claim was already handed out once before.
          q->reclaimed = true;
          return q;
        }
  }
  // A wait of 30 seconds becomes 5000 ms, half of the connection's answer timeout; a longer block
  // would make run() throw on a queue that is merely empty. Redis reads BLOCK 0 as no limit, so
  // the wait needs to be at least a millisecond.
  const auto blockMs = std::min<long long>(wait.count(), 5000);
  const RedisReply r = run({"XREADGROUP", "GROUP", kGroup, consumer, "COUNT", "1", "BLOCK",
                            std::to_string(blockMs), "STREAMS", key("queue"), ">"});
  // When the block runs out Redis answers nil, which means no work yet and is not an error.
  if (!isArray(r.get()) || r->elements == 0) return std::nullopt;
  // The reply nests as streams, then name and entries, then id and fields. One stream and COUNT 1
  // are asked for, so the first of each is the only one.
  const redisReply* stream = r->element[0];
  if (!isArray(stream) || stream->elements != 2 || !isArray(stream->element[1]) ||
      stream->element[1]->elements == 0)
    return std::nullopt;
  return entryOf(stream->element[1]->element[0]);
}

// True only for the call that decided the claim. When two workers judge the same one, the script
// lets the first verdict stand and the second gets false. An equal score or time doesn't replace
// the old entry, so the earlier ride stays. An accepted claim updates the player's nick even if it
// improves neither board.
bool RecordStore::settle(const QueuedClaim& queued, bool accepted, const std::string& reason) {
  const RecordClaim& c = queued.claim;
  const std::string level = c.level;
  // Seven KEYS, then ten ARGV, both read by position in kSettle. Score and time travel as decimal
  // text and are compared as numbers there.
  const RedisReply r = run({"EVAL",
                            kSettle,
                            "7",
                            key("verdict:" + queued.id),
                            key("queue"),
                            key("board:" + level + ":score"),
                            key("board:" + level + ":time"),
                            key("ride:" + level + ":score"),
                            key("ride:" + level + ":time"),
                            key("nick"),
                            kGroup,
                            queued.id,
                            accepted ? "1" : "0",
                            reason,
                            c.player,
                            std::to_string(c.score),
                            std::to_string(c.timeMs),
                            c.ride,
                            c.nick,
                            kVerdictSeconds});
  return integer(r.get()) == 1;
}

// HMGET answers two nils for a missing key, so an id that was never queued and a verdict that has
// expired both come back as Unknown with an empty reason.
Judged RecordStore::verdict(const std::string& id) {
  const RedisReply r = run({"HMGET", key("verdict:" + id), "state", "reason"});
  Judged j;
  if (!isArray(r.get()) || r->elements != 2) return j;
  const std::string state = text(r->element[0]);
  j.reason = text(r->element[1]);
  j.state = state == "waiting"    ? JudgedState::Waiting
            : state == "accepted" ? JudgedState::Accepted
            : state == "refused"  ? JudgedState::Refused
                                  : JudgedState::Unknown;
  return j;
}

// Collects the top rows and the rows around the player, then looks up all their nicks in one
// request. With an empty player only the top rows are returned. Each step is its own request, so
// the board may move between them.
Standings RecordStore::standings(const std::string& level, Board board, const std::string& player) {
  const std::string set = key("board:" + level + ":" + boardName(board));
  const bool highFirst = board == Board::Score;
  Standings s;
  // Counts everyone on the board, not just the rows returned.
  s.entries = static_cast<std::uint32_t>(integer(run({"ZCARD", set}).get()));
  // Rows [from, to] by rank from 0, with their players.
  std::vector<std::pair<std::uint32_t, std::string>> players;
  // Runs parallel to players: values[i] belongs to players[i], so both must grow together.
  std::vector<std::int32_t> values;
  auto take = [&](long long from, long long to) {
    // Redis counts negative indexes from the end of the set, so -1 would ask for the last player
    // instead of stopping at the first.
    if (from < 0) from = 0;
    if (to < from) return;
    const RedisReply r = run(
        {highFirst ? "ZREVRANGE" : "ZRANGE", set, std::to_string(from), std::to_string(to), "WITHSCORES"});
    if (!isArray(r.get())) return;
    for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
      // Replies alternate player and score, and shown ranks start at 1: with from at 5, i = 4 is
      // the third pair and gets rank 8.
      const auto rank = static_cast<std::uint32_t>(from + static_cast<long long>(i / 2) + 1);
      bool have = false;
      // The player's neighbourhood can overlap the top rows; a rank already taken is left out so
      // that no row appears twice.
      for (const auto& p : players) have = have || p.first == rank;
      if (have) continue;
      players.emplace_back(rank, text(r->element[i]));
      values.push_back(static_cast<std::int32_t>(number(r->element[i + 1])));
    }
  };
  take(0, static_cast<long long>(kTopRows) - 1);
  if (!player.empty()) {
    const RedisReply rank = run({highFirst ? "ZREVRANK" : "ZRANK", set, player});
    // A player who isn't on this board gets nil instead of an integer, and the rank and value keep
    // their defaults.
    if (rank && rank->type == REDIS_REPLY_INTEGER) {
      s.playerRank = static_cast<std::uint32_t>(rank->integer + 1);
      s.playerValue = static_cast<std::int32_t>(number(run({"ZSCORE", set, player}).get()));
      // Two rows either side: index 7 takes 5 to 9, shown as ranks 6 to 10. Near the top, index 1
      // asks from -1 and take() starts at 0.
      take(rank->integer - 2, rank->integer + 2);
    }
  }
  // HMGET without a field is an error to Redis, so an empty board must return before the nicks are
  // asked for.
  if (players.empty()) return s;
  std::vector<std::string> ask = {"HMGET", key("nick")};
  for (const auto& p : players) ask.push_back(p.second);
  const RedisReply nicks = run(ask);
  // Nicks come back in the order asked, so one index serves all three lists. Top rows were taken
  // first and so fill the limit first.
  for (std::size_t i = 0; i < players.size() && s.rows.size() < kBoardRows; ++i) {
    BoardRow row;
    row.rank = players[i].first;
    row.nick = isArray(nicks.get()) && i < nicks->elements ? text(nicks->element[i]) : std::string();
    row.value = values[i];
    row.mine = !player.empty() && players[i].second == player;
    s.rows.push_back(std::move(row));
  }
  return s;
}

// Takes the rank as standings() shows it, from 1. Zero is turned away at once, since subtracting 1
// from an unsigned zero would wrap to a huge index.
RideFound RecordStore::ride(const std::string& level, Board board, std::uint32_t rank) {
  RideFound f;
  if (rank == 0) return f;
  const std::string set = key("board:" + level + ":" + boardName(board));
  const std::string at = std::to_string(rank - 1);
  const RedisReply r = run({board == Board::Score ? "ZREVRANGE" : "ZRANGE", set, at, at, "WITHSCORES"});
  // One row is a player and a score; a rank past the end of the board gives an empty array.
  if (!isArray(r.get()) || r->elements != 2) return f;
  const std::string player = text(r->element[0]);
  f.value = static_cast<std::int32_t>(number(r->element[1]));
  const RedisReply bytes = run({"HGET", key("ride:" + level + ":" + boardName(board)), player});
  // On this return the value is already filled in, so callers must go by found, which is set last,
  // and not by the other members.
  if (!bytes || bytes->type != REDIS_REPLY_STRING) return f;
  f.ride = text(bytes.get());
  f.nick = text(run({"HGET", key("nick"), player}).get());
  f.found = true;
  return f;
}

// Includes claims handed to a worker but not yet settled, because an entry leaves the stream only
// when settle() deletes it.
std::size_t RecordStore::queued() {
  return static_cast<std::size_t>(integer(run({"XLEN", key("queue")}).get()));
}

}  // namespace stuntline::net
