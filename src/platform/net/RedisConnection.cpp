// The shared Redis connection (see RedisConnection.hpp), over hiredis.
#include "platform/net/RedisConnection.hpp"

#include <hiredis/hiredis.h>

namespace stuntline::net {
namespace {

// Splits the count because tv_usec takes only the part below a second: 1500 ms becomes 1 s and
// 500000 µs.
timeval timevalOf(std::chrono::milliseconds ms) {
  return timeval{static_cast<decltype(timeval::tv_sec)>(ms.count() / 1000),
                 static_cast<decltype(timeval::tv_usec)>((ms.count() % 1000) * 1000)};
}

// The argument vectors hiredis takes, pointing into `args`.
struct Argv {
  // Keeps pointers only, so `args` must outlive this object unchanged; the lengths let an argument
  // contain zero bytes.
  explicit Argv(const std::vector<std::string>& args) {
    for (const auto& a : args) text.push_back(a.data()), lengths.push_back(a.size());
  }
  int count() const { return static_cast<int>(text.size()); }
  std::vector<const char*> text;
  std::vector<std::size_t> lengths;
};

}  // namespace

void RedisReplyDeleter::operator()(redisReply* r) const { freeReplyObject(r); }

RedisConnection::RedisConnection(std::string host, std::uint16_t port, RedisTimeouts timeouts,
                                 Signals signals)
    : host_(std::move(host)), port_(port), timeouts_(timeouts), signals_(std::move(signals)) {}

RedisConnection::~RedisConnection() { drop(); }

void RedisConnection::drop() {
  if (c_) redisFree(c_);
  // Cleared so that a second drop() does nothing and the next open() connects afresh.
  c_ = nullptr;
}

void RedisConnection::tell(const std::function<void()>& signal) {
  if (signal) signal();
}

bool RedisConnection::open(std::string* error) {
  if (c_ && !c_->err) return true;
  drop();
  c_ = redisConnectWithTimeout(host_.c_str(), port_, timevalOf(timeouts_.connect));
  // A failed connect usually still returns a context carrying the reason, which is copied before
  // drop() frees it.
  if (!c_ || c_->err) {
    lastError_ = "cannot reach Redis at " + where() + ": " + (c_ ? c_->errstr : "out of memory");
    if (error) *error = lastError_;
    drop();
    return false;
  }
  redisSetTimeout(c_, timevalOf(timeouts_.reads));
  return true;
}

RedisReply RedisConnection::run(const std::vector<std::string>& args) {
  if (suspended_) return nullptr;
  // A read timeout also counts as a broken connection, so a silent Redis can cost two read
  // timeouts; a failed open() ends the loop at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open(nullptr)) break;
    Argv argv(args);
    auto* r =
        static_cast<redisReply*>(redisCommandArgv(c_, argv.count(), argv.text.data(), argv.lengths.data()));
    if (r) return RedisReply(r);
    // A broken connection: once more on a new one.
    lastError_ = c_->errstr;
    drop();
    tell(signals_.broke);
  }
  tell(signals_.silence);
  return nullptr;
}

bool RedisConnection::pipeline(const std::vector<std::vector<std::string>>& commands) {
  if (suspended_) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open(nullptr)) break;
    bool ok = true;
    for (const auto& args : commands) {
      Argv argv(args);
      // This only fills hiredis's output buffer; the first redisGetReply below sends it all.
      if (redisAppendCommandArgv(c_, argv.count(), argv.text.data(), argv.lengths.data()) != REDIS_OK)
        ok = false;
    }
    // Exactly one reply is read per command, since one left over would be taken for the answer to
    // the next run().
    for (std::size_t i = 0; ok && i < commands.size(); ++i) {
      void* reply = nullptr;
      // An error reply still yields REDIS_OK, so true means every command was answered, not that
      // each was accepted.
      if (redisGetReply(c_, &reply) != REDIS_OK) ok = false;
      if (reply) freeReplyObject(reply);
    }
    if (ok) return true;
    lastError_ = c_->errstr;
    // Dropping the context also discards replies not yet read, so the second attempt starts with
    // none pending.
    drop();
    tell(signals_.broke);
  }
  tell(signals_.silence);
  return false;
}

}  // namespace stuntline::net
