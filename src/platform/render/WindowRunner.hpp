// One frame of a window run: hand the window's events to the input service (and quit on
// close, fullscreen on F11), run the engine frame with the real time since the last one,
// show it, and wait until the frame's deadline on the target frame rate.
#pragma once

#include <chrono>
#include <memory>

#include "core/Engine.hpp"

namespace stuntline {

class SdlWindow;

class WindowRunner {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WindowRunner(std::shared_ptr<SdlWindow> window);
  void frame(Engine& engine);
  SdlWindow& window() { return *window_; }
  // Unpaced (benchmark) runs: every frame advances the target frame time, as a headless
  // run does, and none waits, so a ride is the same frame for frame and runs as fast as
  // it can be drawn.
  void setUnpaced(bool unpaced) { unpaced_ = unpaced; }

 private:
  std::shared_ptr<SdlWindow> window_;
  Clock::time_point last_{};      // start of the previous frame
  Clock::time_point deadline_{};  // when the next frame is due
  bool unpaced_ = false;
};

// Waits until `deadline`: sleeps to just short of it, then spins the last stretch, so
// frames keep to their deadlines to a fraction of a millisecond.
void waitUntil(WindowRunner::Clock::time_point deadline);

// The next frame's deadline on a steady beat of `period` from `previous`; a frame that ran
// more than a whole period late starts the beat again from `now` (no wait) instead of
// rushing to catch up.
WindowRunner::Clock::time_point nextDeadline(WindowRunner::Clock::time_point previous,
                                             WindowRunner::Clock::time_point now,
                                             WindowRunner::Clock::duration period);

}  // namespace stuntline
