// Engine-core costs: a frame of ticking components and waiting sequences, an empty
// frame, freeing the root objects of a scene, and stored-preference reads and writes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/Engine.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"

namespace stuntline {
namespace {

class Spinner : public Component {
 public:
  static constexpr std::string_view kTypeName = "Spinner";
  float angle = 0;
  void onTick() override { angle += 90.0f * static_cast<float>(engine().time().frameDelta()); }
};

class Sleeper : public Component {
 public:
  static constexpr std::string_view kTypeName = "Sleeper";
  Sequence sleep() {
    for (;;) co_await waitSeconds(3600);
  }
};

void BM_FrameOfTickingComponents(benchmark::State& state) {
  Engine e;
  const int components = static_cast<int>(state.range(0));
  for (int i = 0; i < components; ++i) e.createObject("spinner")->addComponent<Spinner>();
  for (int i = 0; i < 200; ++i) {
    auto s = e.createObject("sleeper")->addComponent<Sleeper>();
    s->startSequence(s->sleep());
  }
  e.runFrame(1.0 / 60);
  for (auto _ : state) e.runFrame(1.0 / 60);
  // Seconds per component tick (shown as ns by the report).
  state.counters["per_component"] =
      benchmark::Counter(static_cast<double>(components),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfTickingComponents)->Arg(1000);

void BM_EmptyFrame(benchmark::State& state) {
  Engine e;
  for (auto _ : state) e.runFrame(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

// A scene switch frees every root object but the survivors in one flush; the time per
// object should stay the same however many roots the scene has.
void BM_FreeSceneRoots(benchmark::State& state) {
  Engine e;
  const int roots = static_cast<int>(state.range(0));
  e.createObject("Survivor")->markSurvivesLoads();
  std::vector<Handle<SceneObject>> scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.clear();
    for (int i = 0; i < roots; ++i) scene.push_back(e.createObject("piece"));
    state.ResumeTiming();
    for (auto& h : scene) e.destroy(*h);
    e.flushDestroys();
  }
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(roots),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FreeSceneRoots)->Arg(10'000)->Arg(40'000)->Arg(160'000)->Unit(benchmark::kMillisecond);

std::filesystem::path benchFile() {
  return std::filesystem::temp_directory_path() / ("stuntline-bench-" + std::to_string(::getpid()) + ".db");
}

void BM_PreferenceRead(benchmark::State& state) {
  const auto file = benchFile();
  {
    SqlitePreferenceStore p(file, nullptr);
    for (const char* k : {"LevelCompleted", "score", "coins", "Controls", "selected", "isForFirstTime"})
      p.setInt(k, 3);
    p.setString("SOUND", "ON");
    int sum = 0;
    for (auto _ : state) {
      sum += p.getInt("LevelCompleted");
      benchmark::DoNotOptimize(sum);
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_PreferenceRead);

void BM_PreferenceWrite(benchmark::State& state) {
  const auto file = benchFile();
  {
    SqlitePreferenceStore p(file, nullptr);
    int i = 0;
    for (auto _ : state) p.setInt("score", ++i);
  }
  for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + s);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stuntline
