// Rides played back through the whole game, headless: the committed Level1 ride ends on
// its pinned final state; a ride recorded with a window's irregular frame lengths plays
// to the same final state headless; a ride the game ends in the frame its loss is reported
// is a loss, and plays as one; a ride of a level the game does not have is refused.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "Game.hpp"
#include "Rides.hpp"
#include "replay/RideDirector.hpp"
#include "replay/RideHash.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

// The final state of tests/rides/Level1.ride when it is played. A change to the bike, the
// physics or Level1 changes it: when the change is meant, record the ride again (see
// tests/rides/README.md) and put the "final state" its recording logs here.
constexpr const char* kLevel1FinalState = "4a136a25403ff0ef";

GameOptions headless() {
  GameOptions o;
  o.headless = true;
  o.prefs = std::filesystem::path();  // in memory
  o.logToStderr = false;
  o.ghosts = false;
  return o;
}

TEST(RideReplay, TheLevel1RideEndsOnItsPinnedFinalState) {
  const Ride ride = readRide(STUNTLINE_TEST_SOURCE_DIR "/tests/rides/Level1.ride");
  Game game(headless());
  game.boot();
  std::ostringstream out;
  EXPECT_EQ(replayHeadless(game, ride, false, out), 0) << out.str();
  const auto& result = rideDirector(game.engine())->replayResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, RideEnd::Win);
  EXPECT_EQ(result->score, ride.score);
  EXPECT_EQ(hashText(result->hash), kLevel1FinalState);
  EXPECT_EQ(hashText(ride.finalHash), kLevel1FinalState);
}

TEST(RideReplay, ARideOfIrregularWindowFramesPlaysToTheSameStateHeadless) {
  Ride recorded;
  std::vector<double> ran;
  {
    Game game(headless());
    game.boot();
    game.scenes().load("Level1");
    game.runFrame();
    UIManager1* menu = UIManager1::statics(game.engine()).instance.tryGet();
    ASSERT_TRUE(menu);
    // A window's frames: 12 to 45 ms, never twice the same.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> length(0.012, 0.045);
    for (int i = 0; i < 450; ++i) {
      if (i == 60) UIManager1::statics(game.engine()).isGameStart = true;
      menu->bAccelrate = i >= 80;
      menu->bRight = i >= 300 && i < 320;
      ran.push_back(length(rng));
      game.engine().runFrame(ran.back());
    }
    RideDirector* rides = rideDirector(game.engine());
    rides->finish();
    ASSERT_TRUE(rides->lastRide());
    recorded = *rides->lastRide();
  }
  // Neither won nor lost: the ride ends with the run's last frame.
  EXPECT_EQ(recorded.end, RideEnd::None);
  ASSERT_EQ(recorded.frames.size(), 450u);
  // The lengths the game ran are the written ones, within one unit in all.
  double seconds = 0;
  for (std::size_t i = 0; i < recorded.frames.size(); ++i) seconds += ran[i];
  EXPECT_NEAR(recorded.seconds(), seconds, 1.0 / recorded.unitsPerSecond);

  Game replay(headless());
  replay.boot();
  std::ostringstream out;
  EXPECT_EQ(replayHeadless(replay, decodeRide(encodeRide(recorded), "window.ride"), false, out), 0)
      << out.str();
  EXPECT_EQ(hashText(rideDirector(replay.engine())->replayResult()->hash), hashText(recorded.finalHash));
}

TEST(RideReplay, ARidePlaysTheSameAfterItsLevelWasPlayedBeforeInTheSameGame) {
  // Watching a ride again (and every second run of a level) follows an earlier bike in
  // the same physics world.
  const Ride ride = readRide(STUNTLINE_TEST_SOURCE_DIR "/tests/rides/Level1.ride");
  Game game(headless());
  game.boot();
  game.scenes().load("Level1");
  for (int i = 0; i < 100; ++i) game.runFrame();
  std::ostringstream out;
  EXPECT_EQ(replayHeadless(game, ride, false, out), 0) << out.str();
  EXPECT_EQ(hashText(rideDirector(game.engine())->replayResult()->hash), kLevel1FinalState);
}

TEST(RideReplay, ARideEndedByTheGameInTheFrameItsLossIsReportedIsALoss) {
  Ride recorded;
  {
    Game game(headless());
    game.boot();
    game.scenes().load("Level1");
    game.runFrame();
    UIManager1* menu = UIManager1::statics(game.engine()).instance.tryGet();
    ASSERT_TRUE(menu);
    UIManager1::statics(game.engine()).isGameStart = true;
    // Throttle and leaning back: the bike goes over backwards, and the loss is reported.
    menu->bAccelrate = true;
    menu->bLeft = true;
    for (int i = 0; i < 2000 && !game.engine().log().contains("Whether gameover"); ++i) game.runFrame();
    ASSERT_TRUE(game.engine().log().contains("Whether gameover"));
    RideDirector* rides = rideDirector(game.engine());
    rides->finish();
    ASSERT_TRUE(rides->lastRide());
    recorded = *rides->lastRide();
  }
  EXPECT_EQ(recorded.end, RideEnd::Loss);
  Game replay(headless());
  replay.boot();
  std::ostringstream out;
  EXPECT_EQ(replayHeadless(replay, recorded, false, out), 0) << out.str();
  const auto& result = rideDirector(replay.engine())->replayResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, RideEnd::Loss);
  EXPECT_EQ(hashText(result->hash), hashText(recorded.finalHash));
}

TEST(RideReplay, ARideOfALevelTheGameLacksIsRefusedNamingTheFile) {
  Ride ride;
  ride.level = "Level999";
  Game game(headless());
  game.boot();
  try {
    checkRideLevel(game, ride, "rides/Level999.ride");
    FAIL();
  } catch (const RideFileError& e) {
    EXPECT_STREQ(e.what(),
                 "rides/Level999.ride: a ride of 'Level999', which is not one of this game's levels");
  }
}

}  // namespace
}  // namespace stuntline
