// Coins on a shipped level: the counter of collected over available, a coin counted once
// however many of the bike's colliders reach it, its flight to the icon (also when
// something else destroys it on the way), and a touch of "World" ending the run at once.
#include <gtest/gtest.h>

#include "testing/TrackLab.hpp"
#include "platform/input/InputService.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/TextLabel.hpp"
#include "track/CoinManager.hpp"

namespace stuntline {
namespace {

using testing::TrackLab;

// Looks the component up on the bike's frame at every call. The tests then call onTriggerEntry
// themselves, so a pick-up needs no physics step and happens at the line that makes it.
CoinManager& pickup(TrackLab& lab) { return TrackLab::on<CoinManager>(lab.frame()); }
std::string counter(TrackLab& lab) { return lab.controller().collectedCoins->text; }
int score(TrackLab& lab) { return BikeController::score(lab.engine()); }

TEST(Coins, TheCounterShowsCollectedOverTheLevelsCoinsFromNoneToAll) {
  TrackLab lab("Level1");
  const auto coins = lab.tagged("Coin");
  ASSERT_EQ(coins.size(), 22u);
  EXPECT_EQ(counter(lab), "0/22");
  // All the touches come within one frame. The flight that destroys a coin needs later frames to
  // run, so the handles in the list stay usable throughout the loop.
  for (const auto& coin : coins) pickup(lab).onTriggerEntry(TrackLab::touching(*coin));
  EXPECT_EQ(counter(lab), "22/22");
  EXPECT_EQ(BikeController::coinsCollected(lab.engine()), 22);
  // The value of a coin is read from the component, so a retuned level keeps this check. With the
  // 100 that the next test expects for one coin, the total is 2200.
  EXPECT_EQ(score(lab), 22 * pickup(lab).CoinScore);
}

TEST(Coins, ACoinReachedByTheFrameAndTheRidersBodyInOneStepCountsOnce) {
  TrackLab lab("Level1");
  SceneObject& coin = *lab.tagged("Coin").front();
  // One touch is delivered twice with no frame in between, so whatever marks the coin as taken
  // must work inside the first call. A mark that waited for the next frame would let the second
  // call count again.
  const auto touch = TrackLab::touching(coin);
  pickup(lab).onTriggerEntry(touch);  // the frame's collider
  pickup(lab).onTriggerEntry(touch);  // the rider-body trigger on the same rigid body
  EXPECT_EQ(BikeController::coinsCollected(lab.engine()), 1);
  EXPECT_EQ(score(lab), 100);
  EXPECT_EQ(counter(lab), "1/22");
  EXPECT_FALSE(coin.getComponent<CapsuleCollider>()->enabled()) << "it cannot be collected again";
  // A single play shows that the second touch was dropped before the sound as well as before the
  // score.
  EXPECT_EQ(lab.played("Sound/Coin").size(), 1u);
}

TEST(Coins, ACollectedCoinFliesShrinkingToTheTopAboveTheIconAndIsGone) {
  TrackLab lab("Level1");
  lab.ride().frames(5);
  // A handle rather than a reference, because the coin is destroyed while the loop below still
  // asks whether it exists.
  const Handle<SceneObject> coin = lab.tagged("Coin").front();
  CoinManager& manager = pickup(lab);
  const auto* input = lab.engine().service<InputService>();
  // The target is a screen point, not a world one: x is that of the icon, y the height of the
  // screen, which is its top edge, and z the depth that screenToWorldPoint takes.
  EXPECT_FLOAT_EQ(manager.targetPosition.x, lab.controller().coinImage->transform().position().x);
  EXPECT_FLOAT_EQ(manager.targetPosition.y, static_cast<float>(input->screenHeight()));
  EXPECT_FLOAT_EQ(manager.targetPosition.z, 4);

  manager.onTriggerEntry(TrackLab::touching(*coin));
  const Camera& camera = *lab.engine().findByTag("MainCamera")->getComponent<Camera>();
  const Vec2 screen(static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight()));
  // Starts far above any real distance so that the first comparison passes; after that each gap is
  // held against the one of the frame before.
  float last = 1e9f;
  int frames = 0;
  // The limit of 100 frames keeps a coin that never disappears from hanging the test; the
  // existence check after the loop then fails instead.
  while (coin.exists() && frames < 100) {
    // Worked out afresh for each frame, because the same screen point lies elsewhere in the world
    // once the camera has moved.
    const Vec3 target = camera.screenToWorldPoint(manager.targetPosition, screen);
    const float gap = glm::distance(coin->transform().position(), target);
    EXPECT_LT(gap, last + 1e-3f) << "closer every frame";
    last = gap;
    lab.ride().frames(1);
    ++frames;
  }
  EXPECT_FALSE(coin.exists());
  const double seconds = frames * lab.ride().frameSeconds();
  EXPECT_GE(seconds, 0.45);
  EXPECT_LE(seconds, 0.6) << "about half a second";
}

TEST(Coins, ACoinDestroyedOnItsWayEndsItsFlightQuietly) {
  TrackLab lab("Level1");
  const Handle<SceneObject> coin = lab.tagged("Coin").front();
  // Other sequences may already be running in the level, so the flight is measured as one more
  // than this count and later as a return to it.
  const std::size_t running = lab.engine().runningSequenceCount();
  pickup(lab).onTriggerEntry(TrackLab::touching(*coin));
  EXPECT_EQ(lab.engine().runningSequenceCount(), running + 1);
  // Three frames leave the coin in mid-flight. The 40 after its destruction give the sequence time
  // to find the coin gone and end.
  lab.ride().frames(3);
  lab.engine().destroy(*coin);
  lab.ride().frames(40);
  EXPECT_EQ(lab.engine().runningSequenceCount(), running) << "the flight ran out";
  EXPECT_FALSE(lab.logged("CoinManager")) << "no hook failed";
  // The coin is counted at the touch, not on arrival at the icon, so losing it on the way takes
  // nothing back.
  EXPECT_EQ(BikeController::coinsCollected(lab.engine()), 1);
}

TEST(Coins, TouchingWorldEndsTheRunAtOnce) {
  TrackLab lab("Level1");
  SceneObject& water = *lab.tagged("World").front();
  pickup(lab).onTriggerEntry(TrackLab::touching(water));
  EXPECT_TRUE(lab.bike().crash);
  EXPECT_EQ(lab.menu().losses, 1) << "reported at once, not 3 s later";
  EXPECT_FALSE(lab.frame().activeSelf()) << "the frame is switched off";
  EXPECT_EQ(BikeController::coinsCollected(lab.engine()), 0);
}

TEST(Coins, TheLossOfAWorldTouchAndOfTheCrashAfterItOpenTheLossPageOnce) {
  TrackLab lab("Level1");
  // The calls must go on to the real controller here, because the test looks at its loss panel and
  // not just at the number of calls.
  lab.menu().passCallsOn = true;
  pickup(lab).onTriggerEntry(TrackLab::touching(*lab.tagged("World").front()));
  // The condition is never true, so the full 7 s pass. That leaves room for the second report,
  // which comes 3 s after the crash.
  lab.ride().runUntil(7.0, [] { return false; });
  EXPECT_TRUE(lab.bike().crashed) << "the bike crashed too, and reported the loss 3 s later";
  EXPECT_TRUE(lab.controller().gameOverPanel->activeSelf());
  // The log line is counted because a panel opened twice looks the same as one opened once.
  EXPECT_EQ(
      std::count(lab.engine().log().lines().begin(), lab.engine().log().lines().end(), "Whether gameover"),
      1);
}

}  // namespace
}  // namespace stuntline
