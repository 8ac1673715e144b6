// Where the room service and the room server read the time, and how they wait for it.
// A real run reads the steady clock and sleeps; a test hands in a stepped clock that
// moves only when told to, so games and a server run frame by frame in one thread in
// simulated time, with no sleeping and nothing that can come late.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace stuntline::net {

class TimeSource {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~TimeSource() = default;
  virtual Clock::time_point now() const = 0;
  // Returns once now() has reached `t`: the real clock sleeps, a stepped one moves there.
  virtual void waitUntil(Clock::time_point t) = 0;
  // The steady clock itself: a thread may sleep on it, waits take real time.
  virtual bool real() const = 0;

  // now() in seconds from the clock's epoch.
  double seconds() const { return std::chrono::duration<double>(now().time_since_epoch()).count(); }
};

// The steady clock, shared by every user that is given none.
std::shared_ptr<TimeSource> realTime();

// A clock that stands still until it is moved on. It starts well after its epoch, so
// times read from it are never zero. Readable from any thread; moved from one.
class SteppedTime final : public TimeSource {
 public:
  SteppedTime() = default;
  Clock::time_point now() const override { return Clock::time_point(Clock::duration(ticks_.load())); }
  void waitUntil(Clock::time_point t) override {
    if (t > now()) ticks_.store(t.time_since_epoch().count());
  }
  bool real() const override { return false; }

  void advance(Clock::duration d) { ticks_.fetch_add(d.count()); }
  void advanceSeconds(double s) {
    advance(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)));
  }

 private:
  std::atomic<Clock::rep> ticks_{std::chrono::duration_cast<Clock::duration>(std::chrono::hours(1)).count()};
};

}  // namespace stuntline::net
