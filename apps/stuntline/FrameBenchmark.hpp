// The window's benchmark mode (--benchmark-frames N): counts the frames drawn, asks the
// game to quit after N, and reports frames per second, CPU time per frame (every thread
// of the process, the software renderer's included, and the frame's own thread, which
// issues the GL calls) and the peak resident memory as one JSON line.
#pragma once

#include <chrono>
#include <ostream>

#include "core/Engine.hpp"

namespace stuntline {

class FrameBenchmark {
 public:
  explicit FrameBenchmark(long frames) : wanted_(frames) {}

  // After each frame drawn; from the first one on the clocks run.
  void frameDrawn(Engine& engine);
  // The JSON line: {"frames":..,"seconds":..,"fps":..,"cpu_ms_per_frame":..,
  //            "frame_thread_ms_per_frame":..,"peak_rss_mb":..}.
  void report(std::ostream& out) const;

 private:
  struct Sample {
    std::chrono::steady_clock::time_point wall;
    double cpuSeconds = 0;
    double frameThreadSeconds = 0;
  };
  static Sample now();

  long wanted_;
  long drawn_ = 0;
  Sample first_{};
  Sample last_{};
};

}  // namespace stuntline
