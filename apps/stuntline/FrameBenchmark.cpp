#include "FrameBenchmark.hpp"

#include <sys/resource.h>

#include <nlohmann/json.hpp>

namespace stuntline {

namespace {
double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}
}  // namespace

FrameBenchmark::Sample FrameBenchmark::now() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  // Called on the thread that runs the frame and issues every GL call: its own CPU time is
  // what bounds the frame rate when the renderer's threads have cores to spare.
  rusage own{};
  getrusage(RUSAGE_THREAD, &own);
  return {std::chrono::steady_clock::now(), seconds(use.ru_utime) + seconds(use.ru_stime),
          seconds(own.ru_utime) + seconds(own.ru_stime)};
}

void FrameBenchmark::frameDrawn(Engine& engine) {
  last_ = now();
  if (drawn_++ == 0) first_ = last_;
  // The first frame starts the clocks; N more are timed.
  if (drawn_ > wanted_) engine.requestQuit();
}

void FrameBenchmark::report(std::ostream& out) const {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const long timed = drawn_ > 0 ? drawn_ - 1 : 0;
  const double wall = std::chrono::duration<double>(last_.wall - first_.wall).count();
  const double cpu = last_.cpuSeconds - first_.cpuSeconds;
  const double frameThread = last_.frameThreadSeconds - first_.frameThreadSeconds;
  nlohmann::json line;
  line["frames"] = timed;
  line["seconds"] = wall;
  line["fps"] = wall > 0 ? static_cast<double>(timed) / wall : 0.0;
  line["cpu_ms_per_frame"] = timed > 0 ? cpu * 1000 / static_cast<double>(timed) : 0.0;
  line["frame_thread_ms_per_frame"] = timed > 0 ? frameThread * 1000 / static_cast<double>(timed) : 0.0;
  line["peak_rss_mb"] = static_cast<double>(use.ru_maxrss) / 1024.0;  // Linux reports KiB
  out << line.dump() << '\n' << std::flush;
}

}  // namespace stuntline
