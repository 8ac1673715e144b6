// Repositioning from the loss page: the crashed rider is cleared away, a fresh bike stands
// at the last checkpoint (or the level replays when none was passed), it stands still for
// 0.7 s of game time, and the next loss is counted again.
#include <gtest/gtest.h>

#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Tween.hpp"
#include "testing/TrackLab.hpp"
#include "track/CheckPointManager.hpp"

namespace stuntline {
namespace {

using testing::TrackLab;

// The first checkpoint entered, then a crash and the loss page.
void crashAfterTheFirstCheckpoint(TrackLab& lab) {
  // Callers set passCallsOn first, since the page awaited below belongs to the real controller.
  TrackLab::on<CheckPointManager>(*lab.tagged("CheckPoint").front())
      .onTriggerEntry(TrackLab::touching(lab.riderBody()));
  lab.bike().crash = true;
  // Long enough for the loss to be reported, 3 s after the crash, and for the page to open after
  // that.
  lab.ride().runUntil(6.5, [] { return false; });
  // A failed ASSERT leaves only this helper; the calling test still goes on.
  ASSERT_TRUE(lab.controller().gameOverPanel->activeSelf());
}

TEST(Repositioning, AFreshBikeWaitsAtTheCheckpointWhileTheGateStaysShutFor07s) {
  TrackLab lab("Level1");
  lab.menu().passCallsOn = true;
  crashAfterTheFirstCheckpoint(lab);
  UIManager1& menu = lab.controller();
  // Taken from the crashed bike now, because after OnRepos() lab.bike() is the fresh one with a
  // ragdoll of its own.
  const Handle<SceneObject> ragdoll = lab.bike().characterRagdoll;
  ASSERT_TRUE(ragdoll->activeSelf());
  // Plays a rider still holding two buttons at the crash. Left set, they would drive the fresh
  // bike as soon as the gate opens.
  menu.bAccelrate = menu.bLeft = true;
  const std::size_t engineStarts = lab.played("Sound/Engine").size();

  menu.OnRepos();
  EXPECT_FALSE(ragdoll->activeSelf()) << "the crashed rider is cleared away";
  EXPECT_FALSE(menu.gameOverPanel->activeSelf());
  EXPECT_TRUE(menu.inGamePlayPanel->activeSelf());
  EXPECT_FALSE(menu.bAccelrate || menu.bLeft);
  EXPECT_EQ(lab.played("Sound/Engine").size(), engineStarts + 1);
  EXPECT_EQ(lab.bike().object().transform().position(),
            lab.tagged("CheckPoint").front()->transform().position());
  EXPECT_EQ(lab.menu().replays, 0);

  double shut = 0;
  // Adds up game time frame by frame until the gate opens. The limit of 2 s ends the loop if it
  // never does, and the upper bound below then fails.
  while (!UIManager1::statics(lab.engine()).isGameStart && shut < 2) {
    lab.ride().frames(1);
    shut += lab.engine().time().frameDelta();
  }
  EXPECT_GE(shut, 0.7);
  // The gate can only be seen to open at a frame's end, so up to two frames beyond 0.7 s are
  // allowed.
  EXPECT_LE(shut, 0.7 + 2 * lab.ride().frameSeconds());
  EXPECT_FALSE(lab.bike().crash);
  EXPECT_TRUE(lab.bike().isControllable);
}

TEST(Repositioning, TheNextLossOpensTheLossPageAgain) {
  TrackLab lab("Level1");
  lab.menu().passCallsOn = true;
  crashAfterTheFirstCheckpoint(lab);
  lab.controller().OnRepos();
  lab.ride().frames(40);
  // This is the fresh bike, not the one crashed in the helper. OnRepos() closed the first loss
  // page, so a page open at the end comes from this second crash.
  lab.bike().crash = true;
  lab.ride().runUntil(6.5, [] { return false; });
  EXPECT_TRUE(lab.controller().gameOverPanel->activeSelf()) << "repositioning cleared the loss latch";
}

TEST(Repositioning, TheFreshBikeStartsWithNoStuntLabelLeftUp) {
  TrackLab lab("Level1");
  lab.menu().passCallsOn = true;
  crashAfterTheFirstCheckpoint(lab);
  UIManager1& menu = lab.controller();
  // Labels the crashed bike put up and never took down (its hide died with it, or froze
  // half-way while the in-game display was away), left as they were.
  for (const auto& [label, text] :
       {std::pair{menu.flipLabel, "Back Flip \n +200"}, std::pair{menu.AirTimeLabel, "Air Time\n  62"}}) {
    label->text = text;
    label->object().getComponent<ScaleTween>()->PlayReverse();
  }
  menu.OnRepos();
  lab.ride().frames(2);
  EXPECT_EQ(menu.flipLabel->text, "") << "nothing left over the new run";
  EXPECT_EQ(menu.AirTimeLabel->text, "");
  lab.ride().frames(60);
  EXPECT_EQ(menu.AirTimeLabel->text, "") << "and nothing comes back by itself";
}

TEST(Repositioning, BeforeAnyCheckpointTheLevelIsReplayed) {
  TrackLab lab("Level1");
  // Kept as a pointer to compare afterwards: the same controller means that the crashed bike was
  // left in place.
  BikeController* crashed = &lab.bike();
  crashed->crash = true;
  lab.ride().frames(2);
  lab.controller().OnRepos();
  EXPECT_EQ(lab.menu().replays, 1);
  EXPECT_EQ(&lab.bike(), crashed) << "no bike is placed";
}

TEST(Repositioning, TheTiltInstructionsComeBackOnceForATiltRider) {
  // The panel needs both conditions, a first-time flag of 1 and tilt controls; the other two cases
  // each take one away.
  struct Case {
    int firstTime;
    const char* controls;
    bool shown;
  } cases[] = {{1, "Tilt", true}, {1, "UI", false}, {0, "Tilt", false}};
  for (const auto& c : cases) {
    // A new lab for each case, so no preference or panel state carries over from the one before.
    TrackLab lab("Level1");
    auto& prefs = lab.engine().preferences();
    prefs.setInt("isForFirstTime", c.firstTime);
    prefs.setString("Controls", c.controls);
    lab.controller().instructionPanel->setActive(false);
    lab.controller().OnRepos();
    EXPECT_EQ(lab.controller().instructionPanel->activeSelf(), c.shown) << c.firstTime << " " << c.controls;
    // The flag is used up only when the panel is shown. A rider on "UI" controls keeps the 1 and
    // would still see the instructions after changing to tilt.
    EXPECT_EQ(prefs.getInt("isForFirstTime"), c.shown ? 0 : c.firstTime);
  }
}

}  // namespace
}  // namespace stuntline
