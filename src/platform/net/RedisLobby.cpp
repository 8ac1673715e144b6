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

struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

std::string placeKey(const RoomPlace& p) { return p.address + "|" + std::to_string(p.port); }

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

std::string newProcessId() {
  char host[64] = {};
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

}  // namespace

// One synchronous connection to Redis; it connects again when a request finds it broken.
class RedisLobby::Connection {
 public:
  Connection(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}
  ~Connection() {
    if (c_) redisFree(c_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool open(std::string* error) {
    if (c_ && !c_->err) return true;
    if (c_) redisFree(c_);
    const timeval timeout{1, 0};
    c_ = redisConnectWithTimeout(host_.c_str(), port_, timeout);
    if (!c_ || c_->err) {
      if (error)
        *error = "cannot reach Redis at " + host_ + ":" + std::to_string(port_) + ": " +
                 (c_ ? c_->errstr : "out of memory");
      if (c_) redisFree(c_);
      c_ = nullptr;
      return false;
    }
    redisSetTimeout(c_, timeout);
    return true;
  }

  // One command, each argument as it is (binary safe); null when Redis did not answer.
  Reply run(const std::vector<std::string>& args) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!open(nullptr)) return nullptr;
      std::vector<const char*> argv;
      std::vector<std::size_t> lens;
      for (const auto& a : args) argv.push_back(a.data()), lens.push_back(a.size());
      auto* r = static_cast<redisReply*>(
          redisCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lens.data()));
      if (r) return Reply(r);
      // A broken connection: once more on a new one.
      redisFree(c_);
      c_ = nullptr;
    }
    return nullptr;
  }

  // Several commands in one round trip; their replies are not needed. Sent once more on
  // a new connection when the first try finds it broken (every command here may be
  // applied twice without harm).
  void pipeline(const std::vector<std::vector<std::string>>& commands) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!open(nullptr)) return;
      bool ok = true;
      for (const auto& args : commands) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lens;
        for (const auto& a : args) argv.push_back(a.data()), lens.push_back(a.size());
        if (redisAppendCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lens.data()) != REDIS_OK)
          ok = false;
      }
      for (std::size_t i = 0; ok && i < commands.size(); ++i) {
        void* reply = nullptr;
        if (redisGetReply(c_, &reply) != REDIS_OK) ok = false;
        if (reply) freeReplyObject(reply);
      }
      if (ok) return;
      redisFree(c_);
      c_ = nullptr;
    }
  }

 private:
  std::string host_;
  std::uint16_t port_;
  redisContext* c_ = nullptr;
};

// Runs the shards' requests in the order they were made, on a thread of its own: changes
// are queued and sent together, questions wait for their answers.
class RedisLobby::Worker {
 public:
  explicit Worker(Connection& connection) : connection_(connection), thread_([this] { run(); }) {}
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
  auto ask(Question question) -> decltype(question(std::declval<Connection&>())) {
    std::packaged_task<decltype(question(std::declval<Connection&>()))()> task(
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

  Connection& connection_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

namespace {

bool isString(const Reply& r) { return r && r->type == REDIS_REPLY_STRING; }
std::string text(const redisReply* r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }
long long integer(const Reply& r) { return r && r->type == REDIS_REPLY_INTEGER ? r->integer : 0; }
std::vector<std::string> strings(const Reply& r) {
  std::vector<std::string> out;
  if (r && r->type == REDIS_REPLY_ARRAY)
    for (std::size_t i = 0; i < r->elements; ++i) out.push_back(text(r->element[i]));
  return out;
}

}  // namespace

RedisLobby::RedisLobby(RedisLobbyOptions options)
    : options_(std::move(options)),
      id_(newProcessId()),
      requests_(std::make_unique<Connection>(options_.host, options_.port)),
      beats_(std::make_unique<Connection>(options_.host, options_.port)) {}

std::unique_ptr<RedisLobby> RedisLobby::connect(RedisLobbyOptions options, std::string* error) {
  std::unique_ptr<RedisLobby> lobby(new RedisLobby(std::move(options)));
  if (!lobby->requests_->open(error) || !lobby->beats_->open(error)) return nullptr;
  lobby->worker_ = std::make_unique<Worker>(*lobby->requests_);
  lobby->heartbeat();
  lobby->beater_ = std::thread([l = lobby.get()] {
    std::unique_lock lock(l->beatMutex_);
    while (!l->wake_.wait_for(lock, std::chrono::seconds(1), [l] { return l->stopping_; })) {
      lock.unlock();
      l->heartbeat();
      lock.lock();
    }
  });
  lobby->log("lobby: process " + lobby->id_ + " shares the lobby at Redis " + lobby->options_.host + ":" +
             std::to_string(lobby->options_.port));
  return lobby;
}

RedisLobby::~RedisLobby() {
  {
    std::lock_guard lock(beatMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (beater_.joinable()) beater_.join();
  worker_.reset();
  // A process that stops in good order takes what is left of it out at once.
  reap(*beats_, id_);
  beats_->run({"DEL", key("alive", id_)});
}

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

void RedisLobby::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

void RedisLobby::addPlace(const RoomPlace& place) {
  const std::string p = placeKey(place);
  worker_->post({"ZADD", key("load", ""), "NX", "0", p});
  worker_->post({"HSET", key("placeproc", ""), p, id_});
  worker_->post({"SADD", key("procplaces", id_), p});
}

Lobby::Claim RedisLobby::claim(const std::string& name, const RoomPlace& place) {
  return worker_->ask([&](Connection& c) {
    Reply r = c.run({"SET", key("room", name), roomRecord(id_, place), "NX"});
    if (!r || r->type == REDIS_REPLY_ERROR) return Claim::Unreachable;
    if (r->type == REDIS_REPLY_NIL) return Claim::Taken;
    c.pipeline({{"SADD", key("procrooms", id_), name}, {"ZINCRBY", key("load", ""), "1", placeKey(place)}});
    return Claim::Made;
  });
}

void RedisLobby::release(const std::string& name, const RoomPlace& place) {
  worker_->post({"EVAL", kRelease, "4", key("room", name), key("joinable", ""), key("procrooms", id_),
                 key("load", ""), roomRecord(id_, place), name, placeKey(place)});
}

void RedisLobby::setJoinable(const std::string& name, const RoomPlace&, bool joinable) {
  worker_->post({joinable ? "SADD" : "SREM", key("joinable", ""), name});
}

bool RedisLobby::alive(Connection& c, const std::string& process) {
  return process == id_ || integer(c.run({"EXISTS", key("alive", process)})) == 1;
}

std::optional<RoomPlace> RedisLobby::roomPlace(Connection& c, const std::string& name, bool* stale) {
  Reply r = c.run({"GET", key("room", name)});
  std::string process;
  RoomPlace place;
  if (stale) *stale = r && r->type == REDIS_REPLY_NIL;
  if (!isString(r) || !parseRecord(text(r.get()), process, place)) return std::nullopt;
  // A room of a process that died and is not cleared away yet is not offered.
  if (!alive(c, process)) return std::nullopt;
  return place;
}

std::optional<RoomPlace> RedisLobby::find(const std::string& name) {
  return worker_->ask([&](Connection& c) { return roomPlace(c, name, nullptr); });
}

std::optional<LobbyRoom> RedisLobby::findJoinable(const RoomPlace& here) {
  return worker_->ask([&](Connection& c) -> std::optional<LobbyRoom> {
    for (const std::string& name : strings(c.run({"SRANDMEMBER", key("joinable", ""), "16"}))) {
      bool stale = false;
      auto place = roomPlace(c, name, &stale);
      if (stale) c.run({"SREM", key("joinable", ""), name});
      if (place && !(*place == here)) return LobbyRoom{name, *place};
    }
    return std::nullopt;
  });
}

std::optional<RoomPlace> RedisLobby::lessLoaded(const RoomPlace& here) {
  return worker_->ask([&](Connection& c) -> std::optional<RoomPlace> {
    const Reply mine = c.run({"ZSCORE", key("load", ""), placeKey(here)});
    if (!isString(mine)) return std::nullopt;
    const double hereRooms = std::stod(text(mine.get()));
    const auto lowest = strings(c.run({"ZRANGE", key("load", ""), "0", "3", "WITHSCORES"}));
    for (std::size_t i = 0; i + 1 < lowest.size(); i += 2) {
      if (!worthMoving(hereRooms, std::stod(lowest[i + 1]))) break;
      auto place = placeOf(lowest[i]);
      const Reply owner = c.run({"HGET", key("placeproc", ""), lowest[i]});
      if (place && isString(owner) && alive(c, text(owner.get()))) return place;
    }
    return std::nullopt;
  });
}

void RedisLobby::heartbeat() {
  Connection& c = *beats_;
  c.run({"SET", key("alive", id_), "1", "EX", std::to_string(options_.aliveSeconds)});
  c.run({"SADD", key("procs", ""), id_});
  for (const std::string& other : strings(c.run({"SMEMBERS", key("procs", "")})))
    if (other != id_ && integer(c.run({"EXISTS", key("alive", other)})) == 0) {
      log("lobby: process " + other + " stopped answering; its rooms leave the lobby");
      reap(c, other);
    }
}

void RedisLobby::reap(Connection& c, const std::string& process) {
  for (const std::string& name : strings(c.run({"SMEMBERS", key("procrooms", process)})))
    c.run({"EVAL", kDeleteIfOurs, "2", key("room", name), key("joinable", ""), process + "\n", name});
  c.run({"DEL", key("procrooms", process)});
  for (const std::string& place : strings(c.run({"SMEMBERS", key("procplaces", process)}))) {
    c.run({"ZREM", key("load", ""), place});
    c.run({"HDEL", key("placeproc", ""), place});
  }
  c.run({"DEL", key("procplaces", process)});
  c.run({"SREM", key("procs", ""), process});
}

}  // namespace stuntline::net
