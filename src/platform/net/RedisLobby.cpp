#include "platform/net/RedisLobby.hpp"

#include <hiredis/hiredis.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <future>
#include <random>
#include <vector>

namespace stuntline::net {

namespace {

std::string placeKey(const RoomPlace& p) { return p.address + "|" + std::to_string(p.port); }

// Undoes placeKey. Splitting at the last bar keeps an address that itself holds one whole; a port
// that is empty or no number makes stoul throw and gives nullopt.
std::optional<RoomPlace> placeOf(std::string_view key) {
  const auto bar = key.rfind('|');
  if (bar == std::string_view::npos) return std::nullopt;
  RoomPlace p;
  p.address = std::string(key.substr(0, bar));
  try {
    p.port = static_cast<std::uint16_t>(std::stoul(std::string(key.substr(bar + 1))));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return p;
}

// A room's record: its process, address and port, one to a line.
std::string roomRecord(const std::string& process, const RoomPlace& p) {
  return process + "\n" + p.address + "\n" + std::to_string(p.port);
}
// For "p\na\n7000" the breaks are at 1 and 3, giving process "p" and the place parsed from
// "a|7000". On false, process may already be overwritten, but p is untouched.
bool parseRecord(std::string_view v, std::string& process, RoomPlace& p) {
  const auto a = v.find('\n');
  const auto b = a == std::string_view::npos ? a : v.find('\n', a + 1);
  if (b == std::string_view::npos) return false;
  process = std::string(v.substr(0, a));
  auto place = placeOf(std::string(v.substr(a + 1, b - a - 1)) + "|" + std::string(v.substr(b + 1)));
  if (!place) return false;
  p = *place;
  return true;
}

constexpr RedisTimeouts kTimeouts{std::chrono::seconds(1), std::chrono::seconds(1)};

// The random part keeps a restarted process that gets the same pid from being taken for its
// predecessor, whose records may still be in Redis.
std::string newProcessId() {
  char host[64] = {};
  // The last byte stays zero, so a host name cut to fit still ends properly.
  gethostname(host, sizeof host - 1);
  std::random_device seed;
  return std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(seed() % 1000000);
}

// Deletes a room record only while it is still the one given (or, with a process name
// and a trailing newline, any record of that process), and takes it from the joinable set.
constexpr const char* kDeleteIfOurs =
    "local v = redis.call('GET', KEYS[1]) "
    "if v and string.sub(v, 1, string.len(ARGV[1])) == ARGV[1] then "
    "  redis.call('DEL', KEYS[1]) redis.call('SREM', KEYS[2], ARGV[2]) return 1 end "
    "return 0";

// A room released by this process: its record deleted while it is still ours, its name
// taken from the joinable set and the process's rooms, and its shard's load lowered, in
// one round trip.
constexpr const char* kRelease =
    "redis.call('SREM', KEYS[3], ARGV[2]) "
    "local v = redis.call('GET', KEYS[1]) "
    "if v and string.sub(v, 1, string.len(ARGV[1])) == ARGV[1] then "
    "  redis.call('DEL', KEYS[1]) redis.call('SREM', KEYS[2], ARGV[2]) "
    "  redis.call('ZINCRBY', KEYS[4], -1, ARGV[3]) return 1 end "
    "return 0";

// A room of this process written again: its record set unless another process's record
// bears the name (then 0 and nothing changes), the name put in the process's rooms and
// its joinable flag set.
//   KEYS: room:NAME, procrooms:PROCESS, joinable
//   ARGV: the record, "PROCESS\n", NAME, "1" when it takes random joiners
constexpr const char* kRegister =
    "local v = redis.call('GET', KEYS[1]) "
    "if v and string.sub(v, 1, string.len(ARGV[2])) ~= ARGV[2] then return 0 end "
    "redis.call('SET', KEYS[1], ARGV[1]) redis.call('SADD', KEYS[2], ARGV[3]) "
    "if ARGV[4] == '1' then redis.call('SADD', KEYS[3], ARGV[3]) "
    "else redis.call('SREM', KEYS[3], ARGV[3]) end "
    "return 1";

// A dead process's rooms and shards taken out of the lobby, all at once and only while
// its liveness key is absent: a process that renews its key in the meantime keeps
// everything it writes after that. A shard is left alone when another process runs it now.
//   KEYS: alive:P, procrooms:P, procplaces:P, procs, joinable, load, placeproc
//   ARGV: P, the prefix of the room keys ("PREFIX:room:")
constexpr const char* kReap =
    "if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end "
    "local mark = ARGV[1] .. '\\n' "
    "for _, name in ipairs(redis.call('SMEMBERS', KEYS[2])) do "
    "  local k = ARGV[2] .. name "
    "  local v = redis.call('GET', k) "
    "  if v and string.sub(v, 1, string.len(mark)) == mark then "
    "    redis.call('DEL', k) redis.call('SREM', KEYS[5], name) end "
    "end "
    "redis.call('DEL', KEYS[2]) "
    "for _, place in ipairs(redis.call('SMEMBERS', KEYS[3])) do "
    "  if redis.call('HGET', KEYS[7], place) == ARGV[1] then "
    "    redis.call('ZREM', KEYS[6], place) redis.call('HDEL', KEYS[7], place) end "
    "end "
    "redis.call('DEL', KEYS[3]) "
    "redis.call('SREM', KEYS[4], ARGV[1]) "
    "return 1";

}  // namespace

// Runs the shards' requests in the order they were made, on a thread of its own: changes
// are queued and sent together, questions wait for their answers.
class RedisLobby::Worker {
 public:
  explicit Worker(RedisConnection& connection) : connection_(connection), thread_([this] { run(); }) {}
  // Sends what is still queued before it stops.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void post(std::vector<std::string> command) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(Job{std::move(command), {}});
    }
    wake_.notify_one();
  }

  // Runs `question` on the connection after everything queued before it; its answer.
  template <class Question>
  auto ask(Question question) -> decltype(question(std::declval<RedisConnection&>())) {
    std::packaged_task<decltype(question(std::declval<RedisConnection&>()))()> task(
        [&] { return question(connection_); });
    auto answer = task.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(Job{{}, [&task] { task(); }});
    }
    wake_.notify_one();
    return answer.get();
  }

 private:
  struct Job {
    std::vector<std::string> command;  // a change, when there is no question
    std::function<void()> question;
  };

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      std::deque<Job> batch;
      batch.swap(jobs_);
      lock.unlock();
      std::vector<std::vector<std::string>> changes;
      for (Job& job : batch) {
        if (!job.question) {
          changes.push_back(std::move(job.command));
          continue;
        }
        if (!changes.empty()) connection_.pipeline(changes), changes.clear();
        job.question();
      }
      if (!changes.empty()) connection_.pipeline(changes);
      lock.lock();
    }
  }

  RedisConnection& connection_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

namespace {

bool isString(const RedisReply& r) { return r && r->type == REDIS_REPLY_STRING; }
// Redis took the command: an answer that is not an error (a Redis still loading its
// files answers every command with one).
bool taken(const RedisReply& r) { return r && r->type != REDIS_REPLY_ERROR; }
std::string text(const redisReply* r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }
long long integer(const RedisReply& r) { return r && r->type == REDIS_REPLY_INTEGER ? r->integer : 0; }
std::vector<std::string> strings(const RedisReply& r) {
  std::vector<std::string> out;
  if (r && r->type == REDIS_REPLY_ARRAY)
    for (std::size_t i = 0; i < r->elements; ++i) out.push_back(text(r->element[i]));
  return out;
}

}  // namespace

// Both connections give up on Redis after a second, so that a shard waits at most that long
// for an answer before the lobby goes on from memory; each tells the lobby when it found
// itself broken (Redis may have restarted) and when Redis did not answer.
RedisLobby::RedisLobby(RedisLobbyOptions options)
    : options_(std::move(options)),
      id_(newProcessId()),
      requests_(options_.host, options_.port, kTimeouts, {[this] { ++breaks_; }, [this] { lost(); }}),
      beats_(options_.host, options_.port, kTimeouts, {[this] { ++breaks_; }, [this] { lost(); }}) {}

std::unique_ptr<RedisLobby> RedisLobby::connect(RedisLobbyOptions options, std::string* error) {
  std::unique_ptr<RedisLobby> lobby(new RedisLobby(std::move(options)));
  if (!lobby->requests_.open(error) || !lobby->beats_.open(error)) return nullptr;
  lobby->worker_ = std::make_unique<Worker>(lobby->requests_);
  lobby->heartbeat();
  lobby->beater_ = std::thread([l = lobby.get()] {
    std::unique_lock lock(l->beatMutex_);
    while (!l->wake_.wait_for(lock, std::chrono::milliseconds(l->options_.beatMilliseconds),
                              [l] { return l->stopping_; })) {
      lock.unlock();
      l->heartbeat();
      lock.lock();
    }
  });
  lobby->log("lobby: process " + lobby->id_ + " shares the lobby at Redis " + lobby->where());
  return lobby;
}

RedisLobby::~RedisLobby() {
  {
    std::lock_guard lock(beatMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (beater_.joinable()) beater_.join();
  if (!worker_) return;  // never connected
  worker_.reset();
  // A process that stops in good order takes what is left of it out at once.
  if (down_) return;
  beats_.run({"DEL", key("alive", id_)});
  reap(beats_, id_);
}

// With prefix "p", ("room", "x") gives "p:room:x"; an empty name gives a key shared by the
// processes, such as "p:load".
std::string RedisLobby::key(std::string_view kind, std::string_view name) const {
  std::string k = options_.prefix;
  k += ':';
  k += kind;
  if (!name.empty()) {
    k += ':';
    k += name;
  }
  return k;
}

std::string RedisLobby::where() const { return requests_.where(); }

void RedisLobby::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

// Redis did not answer: the shards' requests are answered at once from now on, until the
// heartbeat finds Redis again and has written this process's rooms back.
void RedisLobby::lost() {
  requests_.suspend(true);
  if (!down_.exchange(true))
    log("lobby: Redis at " + where() +
        " does not answer; rooms play on, but no room can be made or found in another process until it does");
}

void RedisLobby::addPlace(const RoomPlace& place) {
  {
    std::lock_guard lock(heldMutex_);
    places_.push_back(place);
  }
  const std::string p = placeKey(place);
  worker_->post({"ZADD", key("load", ""), "NX", "0", p});
  worker_->post({"HSET", key("placeproc", ""), p, id_});
  worker_->post({"SADD", key("procplaces", id_), p});
}

Lobby::Claim RedisLobby::claim(const std::string& name, const RoomPlace& place) {
  return worker_->ask([&](RedisConnection& c) {
    {
      // Another shard of this process holds the name, listed or not.
      std::lock_guard lock(heldMutex_);
      if (held_.count(name)) return Claim::Taken;
    }
    RedisReply r = c.run({"SET", key("room", name), roomRecord(id_, place), "NX"});
    if (!r || r->type == REDIS_REPLY_ERROR) return Claim::Unreachable;
    if (r->type == REDIS_REPLY_NIL) return Claim::Taken;
    {
      std::lock_guard lock(heldMutex_);
      held_[name] = HeldRoom{place, false, true};
    }
    c.pipeline({{"SADD", key("procrooms", id_), name}, {"ZINCRBY", key("load", ""), "1", placeKey(place)}});
    return Claim::Made;
  });
}

void RedisLobby::release(const std::string& name, const RoomPlace& place) {
  {
    std::lock_guard lock(heldMutex_);
    auto it = held_.find(name);
    if (it != held_.end() && it->second.place == place) {
      const bool listed = it->second.listed;
      held_.erase(it);
      // The name is another process's now: nothing of this room is in the lobby.
      if (!listed) return;
    }
  }
  worker_->post({"EVAL", kRelease, "4", key("room", name), key("joinable", ""), key("procrooms", id_),
                 key("load", ""), roomRecord(id_, place), name, placeKey(place)});
}

void RedisLobby::setJoinable(const std::string& name, const RoomPlace& place, bool joinable) {
  {
    std::lock_guard lock(heldMutex_);
    auto it = held_.find(name);
    if (it == held_.end() || !(it->second.place == place)) return;
    it->second.joinable = joinable;
    if (!it->second.listed) return;
  }
  worker_->post({joinable ? "SADD" : "SREM", key("joinable", ""), name});
}

bool RedisLobby::alive(RedisConnection& c, const std::string& process) {
  return process == id_ || integer(c.run({"EXISTS", key("alive", process)})) == 1;
}

RoomLookup RedisLobby::roomPlace(RedisConnection& c, const std::string& name, bool* stale) {
  RedisReply r = c.run({"GET", key("room", name)});
  if (stale) *stale = r && r->type == REDIS_REPLY_NIL;
  if (!taken(r)) return {RoomLookup::Outcome::Unreachable, {}};
  std::string process;
  RoomPlace place;
  if (!isString(r) || !parseRecord(text(r.get()), process, place)) return {};
  // A room of a process that died and is not cleared away yet is not offered.
  RedisReply owner = c.run({"EXISTS", key("alive", process)});
  if (!taken(owner)) return {RoomLookup::Outcome::Unreachable, {}};
  if (process != id_ && integer(owner) != 1) return {};
  return {RoomLookup::Outcome::Found, place};
}

RoomLookup RedisLobby::lookup(const std::string& name) {
  return worker_->ask([&](RedisConnection& c) {
    {
      // A room of this process's own shards is known here, Redis or not.
      std::lock_guard lock(heldMutex_);
      if (auto it = held_.find(name); it != held_.end() && it->second.listed)
        return RoomLookup{RoomLookup::Outcome::Found, it->second.place};
    }
    return roomPlace(c, name, nullptr);
  });
}

std::optional<LobbyRoom> RedisLobby::findJoinable(const RoomPlace& here) {
  return worker_->ask([&](RedisConnection& c) -> std::optional<LobbyRoom> {
    for (const std::string& name : strings(c.run({"SRANDMEMBER", key("joinable", ""), "16"}))) {
      bool stale = false;
      const RoomLookup found = roomPlace(c, name, &stale);
      if (stale) c.run({"SREM", key("joinable", ""), name});
      if (found.outcome == RoomLookup::Outcome::Found && !(found.place == here))
        return LobbyRoom{name, found.place};
    }
    if (!down_) return std::nullopt;
    // Without Redis, a room of another shard of this process still takes random joiners.
    std::lock_guard lock(heldMutex_);
    for (const auto& [name, room] : held_)
      if (room.listed && room.joinable && !(room.place == here))
        return std::optional(LobbyRoom{name, room.place});
    return std::optional<LobbyRoom>();
  });
}

std::optional<RoomPlace> RedisLobby::lessLoaded(const RoomPlace& here) {
  return worker_->ask([&](RedisConnection& c) -> std::optional<RoomPlace> {
    const RedisReply mine = c.run({"ZSCORE", key("load", ""), placeKey(here)});
    if (!isString(mine)) return std::nullopt;
    const double hereRooms = std::stod(text(mine.get()));
    const auto lowest = strings(c.run({"ZRANGE", key("load", ""), "0", "3", "WITHSCORES"}));
    for (std::size_t i = 0; i + 1 < lowest.size(); i += 2) {
      if (!worthMoving(hereRooms, std::stod(lowest[i + 1]))) break;
      auto place = placeOf(lowest[i]);
      const RedisReply owner = c.run({"HGET", key("placeproc", ""), lowest[i]});
      if (place && isString(owner) && alive(c, text(owner.get()))) return place;
    }
    return std::nullopt;
  });
}

bool RedisLobby::anyUnlisted() {
  std::lock_guard lock(heldMutex_);
  return std::any_of(held_.begin(), held_.end(), [](const auto& h) { return !h.second.listed; });
}

// Runs on the worker, so that it comes between this process's requests. With
// `everything`, writes the shards and every open room again and deletes the records of
// rooms closed since; otherwise only tries again the rooms left out of the lobby.
RedisLobby::Rewrite RedisLobby::rewrite(RedisConnection& c, bool everything) {
  std::vector<RoomPlace> places;
  std::map<std::string, HeldRoom> held;
  {
    std::lock_guard lock(heldMutex_);
    places = places_;
    held = held_;
  }
  Rewrite out;
  std::map<std::string, bool> listedNow;
  if (everything) {
    for (const RoomPlace& place : places) {
      const std::string p = placeKey(place);
      if (!taken(c.run({"HSET", key("placeproc", ""), p, id_})) ||
          !taken(c.run({"SADD", key("procplaces", id_), p})))
        return out;
    }
    if (!taken(c.run({"SADD", key("procs", ""), id_}))) return out;
    // Rooms closed while Redis was away: their records go, where they are still ours.
    const RedisReply before = c.run({"SMEMBERS", key("procrooms", id_)});
    if (!taken(before)) return out;
    for (const std::string& name : strings(before))
      if (!held.count(name)) {
        if (!taken(c.run(
                {"EVAL", kDeleteIfOurs, "2", key("room", name), key("joinable", ""), id_ + "\n", name})) ||
            !taken(c.run({"SREM", key("procrooms", id_), name})))
          return out;
      }
  }
  for (const auto& [name, room] : held) {
    if (!everything && room.listed) continue;
    const RedisReply r =
        c.run({"EVAL", kRegister, "3", key("room", name), key("procrooms", id_), key("joinable", ""),
               roomRecord(id_, room.place), id_ + "\n", name, room.joinable ? "1" : "0"});
    if (!taken(r)) return out;
    const bool listed = integer(r) == 1;
    listedNow[name] = listed;
    if (!everything && listed && !taken(c.run({"ZINCRBY", key("load", ""), "1", placeKey(room.place)})))
      return out;
  }
  if (everything) {
    // Each shard's load is what it holds in the lobby now.
    for (const RoomPlace& place : places) {
      std::size_t rooms = 0;
      for (const auto& [name, room] : held)
        if (room.place == place && listedNow[name]) ++rooms;
      if (!taken(c.run({"ZADD", key("load", ""), std::to_string(rooms), placeKey(place)}))) return out;
    }
  }
  std::vector<std::vector<std::string>> corrections;
  {
    std::lock_guard lock(heldMutex_);
    for (const auto& [name, listed] : listedNow) {
      auto it = held_.find(name);
      if (it == held_.end() || !(it->second.place == held.at(name).place)) continue;
      if (listed && !it->second.listed) out.relisted.push_back(name);
      it->second.listed = listed;
      if (listed)
        ++out.listed;
      else
        out.unlisted.push_back(name);
      // A joinable flag changed while the room was out of the lobby and written here.
      if (listed && it->second.joinable != held.at(name).joinable)
        corrections.push_back({it->second.joinable ? "SADD" : "SREM", key("joinable", ""), name});
    }
  }
  if (!corrections.empty()) c.pipeline(corrections);
  out.answered = true;
  return out;
}

void RedisLobby::heartbeat() {
  RedisConnection& c = beats_;
  const RedisReply had = c.run({"EXISTS", key("alive", id_)});
  if (!had) return;  // lost() has taken note
  if (!taken(had)) return lost();
  // This process's liveness key gone between two beats: Redis came back without it.
  const bool forgotten = beaten_ && integer(had) == 0;
  if (!taken(c.run({"SET", key("alive", id_), "1", "EX", std::to_string(options_.aliveSeconds)})) ||
      !taken(c.run({"SADD", key("procs", ""), id_})))
    return lost();
  const bool first = !beaten_;
  beaten_ = true;
  const bool broke = breaks_.exchange(0) > 0;
  const bool wasDown = down_;
  if (!first && (wasDown || forgotten || broke)) {
    const Rewrite done = worker_->ask([this](RedisConnection& w) {
      w.suspend(false);
      Rewrite r = rewrite(w, true);
      if (!r.answered) w.suspend(true);
      return r;
    });
    if (!done.answered) return;
    // Breaks found meanwhile were this rewrite's own reconnections; it has covered them.
    breaks_ = 0;
    down_ = false;
    const char* what = wasDown     ? " answers again"
                       : forgotten ? " has lost this process's rooms"
                                   : " was connected to again";
    std::string line = "lobby: Redis at " + where() + what + "; " + std::to_string(done.listed) +
                       " rooms of this process are in the lobby again";
    for (const std::string& name : done.unlisted)
      line += "; the room '" + name + "' plays on unlisted: another process holds its name now";
    log(line);
    for (const std::string& name : done.relisted) log("lobby: the room '" + name + "' is in the lobby again");
    // Every live process needs a beat or two to renew its key after Redis comes back.
    reapAfter_ = std::chrono::steady_clock::now() + std::chrono::seconds(options_.aliveSeconds + 2);
  } else if (anyUnlisted()) {
    const Rewrite done = worker_->ask([this](RedisConnection& w) { return rewrite(w, false); });
    for (const std::string& name : done.relisted) log("lobby: the room '" + name + "' is in the lobby again");
  }
  if (std::chrono::steady_clock::now() < reapAfter_) return;
  for (const std::string& other : strings(c.run({"SMEMBERS", key("procs", "")})))
    if (other != id_ && integer(c.run({"EXISTS", key("alive", other)})) == 0 && reap(c, other))
      log("lobby: process " + other + " stopped answering; its rooms leave the lobby");
}

bool RedisLobby::reap(RedisConnection& c, const std::string& process) {
  return integer(c.run({"EVAL", kReap, "7", key("alive", process), key("procrooms", process),
                        key("procplaces", process), key("procs", ""), key("joinable", ""), key("load", ""),
                        key("placeproc", ""), process, key("room", "") + ":"})) == 1;
}

}  // namespace stuntline::net
