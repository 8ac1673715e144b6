// Games on threads of their own that run one at a time, a frame each in a fixed order,
// on one stepped clock: a game that ends its frame (its headless pacing waits on the
// clock) hands the turn to the next, and the clock moves on by a frame once every game
// has had its turn. Only one game runs at any moment, and the handing over orders what
// each did before what the next does, so games that share process-wide state are no
// worse off than games run in turn on one thread; what arrives when is fixed by the
// turns, whatever the machine's load. A drive script, which runs its own frames, plays
// on such a thread as it does in a process of its own.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/TimeSource.hpp"

namespace stuntline::net::testing {

class TakingTurns final : public TimeSource {
 public:
  TakingTurns(std::shared_ptr<SteppedTime> time, double frameSeconds)
      : time_(std::move(time)),
        frame_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds))) {}

  Clock::time_point now() const override { return time_->now(); }
  // The end of the caller's frame: the next takes its turn, the caller waits for its own.
  void waitUntil(Clock::time_point) override {
    std::unique_lock lock(mutex_);
    const int me = seatOf(std::this_thread::get_id());
    if (me < 0) return;  // not one of the players: nothing to wait for
    pass(me);
    wait(lock, me);
  }
  bool real() const override { return false; }

  // Seats the calling thread last in the order and returns its seat once it is its turn.
  int sit() {
    std::unique_lock lock(mutex_);
    const int me = next_++;
    seats_[std::this_thread::get_id()] = me;
    order_.push_back(me);
    if (begun_ && order_.size() == 1) turn_ = me;
    changed_.notify_all();
    wait(lock, me);
    return me;
  }
  // Threads seated so far, those that stood up again included.
  std::size_t seated() {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(next_);
  }
  // The first turn, once `seats` threads have sat down: the play starts with every
  // player in his seat, so no time passes while they come.
  void begin(std::size_t seats) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return static_cast<std::size_t>(next_) >= seats; });
    begun_ = true;
    if (!order_.empty()) turn_ = order_.front();
    changed_.notify_all();
  }
  // The seat's thread gets no turn any more, as a process stopped for good: it stays
  // where it waits, and whatever it holds says nothing again. Called by the one whose
  // turn it is.
  void freeze(int seat) {
    std::lock_guard lock(mutex_);
    frozen_.push_back(seat);
  }
  // A frozen seat takes its turns again, from the next round on (a stopped process that
  // goes on).
  void thaw(int seat) {
    std::lock_guard lock(mutex_);
    std::erase(frozen_, seat);
  }
  // The caller leaves the order, handing the turn on.
  void stand() {
    std::unique_lock lock(mutex_);
    const int me = seatOf(std::this_thread::get_id());
    if (me < 0) return;
    pass(me);
    order_.erase(std::find(order_.begin(), order_.end(), me));
    seats_.erase(std::this_thread::get_id());
    if (order_.empty()) turn_ = -1;
    changed_.notify_all();
  }

 private:
  int seatOf(std::thread::id id) const {
    auto it = seats_.find(id);
    return it == seats_.end() ? -1 : it->second;
  }
  // The turn goes to the next in the order that is not frozen; past the last, the clock
  // moves on a frame. None: nobody has the turn.
  void pass(int me) {
    auto it = std::find(order_.begin(), order_.end(), me);
    turn_ = -1;
    for (std::size_t k = 0; k < order_.size(); ++k) {
      ++it;
      if (it == order_.end()) {
        time_->advance(frame_);
        it = order_.begin();
      }
      if (*it == me || std::find(frozen_.begin(), frozen_.end(), *it) == frozen_.end()) {
        turn_ = *it;
        break;
      }
    }
    changed_.notify_all();
  }
  void wait(std::unique_lock<std::mutex>& lock, int me) {
    changed_.wait(lock, [&] { return turn_ == me; });
  }

  std::shared_ptr<SteppedTime> time_;
  Clock::duration frame_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::thread::id, int> seats_;
  std::vector<int> order_;  // seats in turn order
  std::vector<int> frozen_;
  int next_ = 0;
  int turn_ = -1;
  bool begun_ = false;
};

}  // namespace stuntline::net::testing
