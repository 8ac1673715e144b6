// The bike's costs on Level1, headless: its own physics step and frame tick (the ride
// rules with their ray casts), one whole game frame with the bike riding (world step,
// contacts and the interface included), and a 60 s ride with the throttle open, reported
// as a multiple of real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "testing/RideLab.hpp"

namespace stuntline {
namespace {

using testing::RideLab;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  if (values.size() % 2 == 1) return *mid;
  return (*std::max_element(values.begin(), mid) + *mid) / 2;
}

// A lab with the bike rolling along the flat start under throttle.
RideLab& ridingLab() {
  static RideLab lab("Level1");
  static bool started = false;
  if (!started) {
    lab.hold(true, false);
    lab.runUntil(1.0, [] { return false; });
    started = true;
  }
  return lab;
}

void BM_BikePhysicsStepAndFrameTick(benchmark::State& state) {
  RideLab& lab = ridingLab();
  BikeController& bike = lab.bike();
  for (auto _ : state) {
    bike.onPhysicsStep();
    bike.onTick();
  }
}
BENCHMARK(BM_BikePhysicsStepAndFrameTick);

void BM_GameFrameWithTheBikeRiding(benchmark::State& state) {
  RideLab& lab = ridingLab();
  for (auto _ : state) {
    lab.frames(1);
    if (lab.bike().body->transform().position().x > 150) {  // keep to the flat start
      state.PauseTiming();
      lab.respawn({10, 1, 0});
      lab.hold(true, false);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_GameFrameWithTheBikeRiding);

// 60 s of game time, throttle open with a lean now and then, at the frame rate given (54
// as the menu sets it; 40 as a level asks for once its level manager runs); the counter
// gives the ride's speed-up over real time, the median of the rides run (one slow ride on a
// busy machine does not decide it, nor does the last).
void BM_SixtySecondRide(benchmark::State& state) {
  std::vector<double> multiples;
  for (auto _ : state) {
    state.PauseTiming();
    RideLab lab("Level1");
    lab.engine().time().setTargetFrameRate(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    int frame = 0;
    lab.runUntil(60.0, [&] {
      ++frame;
      lab.hold(true, false, frame % 200 < 20, false);
      return false;
    });
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    multiples.push_back(60.0 / real);
  }
  state.counters["x_real_time"] = median(multiples);
}
BENCHMARK(BM_SixtySecondRide)->Arg(54)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace stuntline
