// The real clock behind TimeSource: the steady clock and a sleeping wait.
#include "platform/net/TimeSource.hpp"

#include <thread>

namespace stuntline::net {

namespace {

class RealTime final : public TimeSource {
 public:
  Clock::time_point now() const override { return Clock::now(); }
  void waitUntil(Clock::time_point t) override { std::this_thread::sleep_until(t); }
  bool real() const override { return true; }
};

}  // namespace

std::shared_ptr<TimeSource> realTime() {
  // Stateless: one shared instance is no mutable global state.
  static const std::shared_ptr<TimeSource> clock = std::make_shared<RealTime>();
  return clock;
}

}  // namespace stuntline::net
