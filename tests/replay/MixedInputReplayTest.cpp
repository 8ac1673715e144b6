// Rides ridden with every input source at once replay as they were recorded. Each case
// starts Level1 from the menu in one control scheme (the scheme is chosen before a level
// and holds for all of it), then at random moments puts fingers down on the on-screen
// buttons and on either half of the screen, slides and lifts them, presses the buttons'
// keys, holds the controller's throttle and brake, tilts and turns the device, pauses
// with Escape or the pause button, and presses what the pages offer (continue, a fresh
// bike, replay, menu); frames run at a headless pace or at a window's irregular lengths.
// The ride is recorded, written and read back, and played in a fresh game: its end, score
// and final-state hash must be the recorded ones.
//
// The cases are spread over shards that ctest runs side by side. A failure names its case
// seed; STUNTLINE_RIDE_CASE_SEED=that seed runs only that case (in shard 0).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Game.hpp"
#include "Rides.hpp"
#include "platform/input/InputService.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "replay/RideDirector.hpp"
#include "replay/RideHash.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

constexpr int kShards = 8;
constexpr int kCasesPerShard = 32;
constexpr std::uint64_t kBaseSeed = 20240611;
// Frames a case rides at most once the play gate opens (about 12 s), unless the ride ends.
constexpr int kMostFrames = 480;

GameOptions headless() {
  GameOptions o;
  o.headless = true;
  o.prefs = std::filesystem::path();  // in memory
  o.logToStderr = false;
  o.ghosts = false;
  return o;
}

// The control on the active object of that name, if there is one.
Control* liveControl(Game& game, std::string_view name) {
  const auto o = game.engine().findByName(name);
  return o ? o->getComponent<Control>().tryGet() : nullptr;
}

// The on-screen riding buttons: their names, centres in screen pixels and keys.
struct Pad {
  const char* name;
  Vec2 centre;
  int key;
};
constexpr Pad kPads[] = {{"Left", {180, 150}, keys::kLeft},
                         {"Right", {440, 150}, keys::kRight},
                         {"Brake", {1480, 150}, keys::kDown},
                         {"Accelerate", {1740, 150}, keys::kUp}};
// The buttons of the pause and loss pages, and how likely a frame presses each while shown.
struct PageButton {
  const char* name;
  double chance;
};
constexpr PageButton kPageButtons[] = {{"Continue", 0.05},   {"Reposition", 0.05}, {"PauseReplay", 0.01},
                                       {"PauseMenu", 0.005}, {"LossReplay", 0.01}, {"LossMenu", 0.005}};

// A rider who does random things with every input there is, from its own random source.
class RandomRider {
 public:
  explicit RandomRider(std::uint64_t seed) : rng_(seed) {}

  // The device: fingers, keys, the controller, the accelerometer and the orientation.
  void act(InputService& in) {
    if (chance(0.05)) fingerOnPad(in);
    if (chance(0.04)) fingerAnywhere(in);
    if (chance(0.06)) liftSome(in);
    if (chance(0.03)) slideSome(in);
    if (chance(0.05)) toggleKey(in, kPads[pick(4)].key);
    if (chance(0.04)) toggleKey(in, chance(0.5) ? keys::kJoystick1Button1 : keys::kJoystick1Button2);
    if (chance(0.004)) toggleKey(in, keys::kEscape);
    if (chance(0.06)) in.setAcceleration({uniform(-1, 1), uniform(-1, 1), -1});
    if (chance(0.005)) in.setOrientation(orientation());
  }

  // The interface as a drive script works it: the riding buttons held and let go, the
  // pages' buttons clicked.
  void press(Game& game, InterfaceService& ui) {
    if (chance(0.03))
      if (Control* c = liveControl(game, kPads[pick(4)].name)) {
        if (chance(0.5))
          ui.queuePress(*c);
        else
          ui.queueRelease(*c);
      }
    for (const PageButton& b : kPageButtons)
      if (Control* c = liveControl(game, b.name); c && chance(b.chance)) ui.queueClick(*c);
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

 private:
  ScreenOrientation orientation() {
    if (chance(0.2)) return ScreenOrientation::Portrait;
    return chance(0.5) ? ScreenOrientation::LandscapeLeft : ScreenOrientation::LandscapeRight;
  }
  static int freeFinger(const InputService& in) {
    int id = 0;
    while (in.fingerIsDown(id)) ++id;
    return id;
  }
  void fingerOnPad(InputService& in) {
    const Pad& pad = kPads[pick(4)];
    in.fingerDown(freeFinger(in), pad.centre + Vec2(uniform(-60, 60), uniform(-60, 60)));
  }
  void fingerAnywhere(InputService& in) {
    // Either half, now and then the middle column itself (neither throttle nor brake).
    const float x = chance(0.1) ? 960.0f : uniform(0, 1920);
    in.fingerDown(freeFinger(in), {x, uniform(0, 1080)});
  }
  void liftSome(InputService& in) {
    const int id = pick(4);
    if (in.fingerIsDown(id)) in.fingerUp(id, chance(0.1));
  }
  void slideSome(InputService& in) {
    const int id = pick(4);
    if (in.fingerIsDown(id)) in.fingerDown(id, {uniform(0, 1920), uniform(0, 400)});
  }
  static void toggleKey(InputService& in, int code) {
    if (in.key(code))
      in.keyRelease(code);
    else
      in.keyPress(code);
  }

  std::mt19937_64 rng_;
};

struct RecordedCase {
  bool tilt = false;
  bool windowFrames = false;
  Ride ride;
  std::string describe() const {
    return std::string(tilt ? "tilt" : "buttons") + (windowFrames ? ", window frames" : ", headless frames") +
           ", " + std::to_string(ride.frames.size()) + " frames, " + std::to_string(ride.repositions.size()) +
           " repositions";
  }
};

void clickNow(Game& game, std::string_view name) {
  Control* c = liveControl(game, name);
  ASSERT_TRUE(c) << "no control " << name;
  game.engine().service<InterfaceService>()->queueClick(*c);
  game.runFrame();
}

// Rides Level1 at random from a fresh install until the ride ends or kMostFrames have run.
void recordCase(std::uint64_t seed, RecordedCase& out) {
  RandomRider rider(seed);
  out.tilt = rider.chance(0.5);
  out.windowFrames = rider.chance(0.5);
  Game game(headless());
  game.boot();
  Engine& engine = game.engine();
  for (int i = 0; i < 3; ++i) game.runFrame();
  clickNow(game, "Play");
  for (int i = 0; i < 3; ++i) game.runFrame();
  clickNow(game, "Level1");
  for (int i = 0; i < 3; ++i) game.runFrame();
  clickNow(game, out.tilt ? "TiltControlsSelection" : "UIControlsSelection");
  InputService& in = *engine.service<InputService>();
  InterfaceService& ui = *engine.service<InterfaceService>();
  // The rider is at it from the level's first frame, before the play gate opens.
  for (int i = 0; i < 400 && !UIManager1::statics(engine).isGameStart; ++i) {
    if (game.scenes().currentName() == "Level1") rider.act(in);
    game.runFrame();
  }
  ASSERT_TRUE(UIManager1::statics(engine).isGameStart) << "Level1 did not start";
  RideDirector* rides = rideDirector(engine);
  const std::uint64_t before = rides->lastRide() ? rides->lastRide()->seed : 0;
  const auto ended = [&] { return rides->lastRide() && rides->lastRide()->seed != before; };
  for (int i = 0; i < kMostFrames && !ended(); ++i) {
    rider.act(in);
    rider.press(game, ui);
    if (out.windowFrames)
      engine.runFrame(rider.uniform(0.012f, 0.045f));
    else
      game.runFrame();
  }
  if (!ended()) rides->finish();
  ASSERT_TRUE(ended());
  out.ride = *rides->lastRide();
}

void checkCase(std::uint64_t seed) {
  SCOPED_TRACE("case seed " + std::to_string(seed) + " (STUNTLINE_RIDE_CASE_SEED=" + std::to_string(seed) +
               " runs it alone)");
  RecordedCase recorded;
  recordCase(seed, recorded);
  if (testing::Test::HasFatalFailure()) return;
  const Ride& ride = recorded.ride;
  const Ride read = decodeRide(encodeRide(ride), "mixed.ride");
  ASSERT_TRUE(read.frames == ride.frames && read.repositions == ride.repositions)
      << "the file changed the ride";

  Game game(headless());
  game.boot();
  std::ostringstream out;
  replayHeadless(game, read, false, out);
  const auto& result = rideDirector(game.engine())->replayResult();
  ASSERT_TRUE(result) << recorded.describe() << ": the replay stopped before its end. " << out.str();
  EXPECT_TRUE(result->frames == ride.frames.size() && result->end == ride.end &&
              result->score == ride.score && result->hash == ride.finalHash)
      << recorded.describe() << ": recorded " << rideEndName(ride.end) << ", score " << ride.score
      << ", final state " << hashText(ride.finalHash) << "; replayed " << result->frames << " frames to "
      << rideEndName(result->end) << ", score " << result->score << ", final state "
      << hashText(result->hash);
}

class MixedInputReplay : public testing::TestWithParam<int> {};

TEST_P(MixedInputReplay, RandomRidesOfEverySourceReplayAsRecorded) {
  if (const char* one = std::getenv("STUNTLINE_RIDE_CASE_SEED")) {
    if (GetParam() == 0) checkCase(std::strtoull(one, nullptr, 10));
    return;
  }
  const auto faults = [] {
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  int failed = 0;
  for (int k = 0; k < kCasesPerShard; ++k) {
    const int before = faults();
    checkCase(kBaseSeed + static_cast<std::uint64_t>(k * kShards + GetParam()));
    if (faults() != before) ++failed;
  }
  EXPECT_EQ(failed, 0) << "cases of " << kCasesPerShard << " did not replay as recorded";
}

INSTANTIATE_TEST_SUITE_P(Shards, MixedInputReplay, testing::Range(0, kShards));

}  // namespace
}  // namespace stuntline
