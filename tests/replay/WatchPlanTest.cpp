// What of a ride is watched again: the winning run starts where the bike was last put
// back at a checkpoint; before it, after the watcher leaves, and between the frames fast
// forward shows, frames run unseen, never past the ride's end nor more than a budget at a
// time.
#include <gtest/gtest.h>

#include "replay/WatchPlan.hpp"

namespace stuntline {
namespace {

// Checks the frame arithmetic behind watching a ride, with no game running. A ride's frame count
// and repositions become a WatchPlan, whose showFrom parts the unseen run-up from the run that is
// watched. Given the next frame to run, the plan then tells how many frames pass unseen first and
// whether the view stays covered meanwhile. The frames themselves are left at their defaults,
// since only their number is checked here.
Ride rideOf(std::size_t frames, std::vector<std::uint32_t> repositions) {
  Ride ride;
  ride.frames.resize(frames);
  ride.repositions = std::move(repositions);
  return ride;
}

TEST(WatchPlan, TheWinningRunStartsAtTheLastCheckpointReposition) {
  struct Case {
    const char* name;
    std::size_t frames;
    std::vector<std::uint32_t> repositions;
    std::size_t start;
  };
  // In the last row 5000 lies outside a ride of 1000 frames, so the start falls back to the
  // reposition before it, 300, and not to 0.
  const Case cases[] = {
      {"never put back: the level's start", 900, {}, 0},
      {"put back once", 1776, {922}, 922},
      {"put back twice: the last time", 3000, {400, 1900}, 1900},
      {"a reposition past the ride's end counts for nothing", 1000, {300, 5000}, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ride ride = rideOf(c.frames, c.repositions);
    EXPECT_EQ(winningRunStart(ride), c.start);
    const WatchPlan plan = watchPlanFor(ride);
    EXPECT_EQ(plan.frames, c.frames);
    EXPECT_EQ(plan.showFrom, c.start);
    EXPECT_EQ(plan.speed, 1);
    EXPECT_FALSE(plan.leaving);
  }
}

TEST(WatchPlan, FramesRunUnseenBeforeTheNextShownOne) {
  constexpr int kBudget = kUnseenFramesPerShown;
  struct Case {
    const char* name;
    WatchPlan plan;
    std::size_t next;
    int unseen;
    bool hidden;
  };
  // The unseen count is the distance to the next frame due to be shown, cut at the budget; hidden
  // is true only in the rows where that cut falls short of the goal. At speed 4, frame 10 skips
  // three and shows 13, while 97 skips two so that 99, the last, is still shown. The "second part"
  // row ties the table to a budget of 2400: 5000 - 2 * 2400 leaves 200.
  const Case cases[] = {
      {"the whole ride, at its speed", {100, 0, 1, false}, 0, 0, false},
      {"the run-up before the winning run, at once", {1776, 922, 1, false}, 0, 922, false},
      {"the winning run's first frame is shown", {1776, 922, 1, false}, 922, 0, false},
      {"a run-up longer than the budget: covered until the last part",
       {10000, 5000, 1, false},
       0,
       kBudget,
       true},
      {"... its second part", {10000, 5000, 1, false}, 2 * kBudget, 200, false},
      {"fast forward: three unseen, the fourth shown", {100, 0, 4, false}, 10, 3, false},
      {"fast forward near the end: the last frame is shown", {100, 0, 4, false}, 97, 2, false},
      {"fast forward at the last frame", {100, 0, 4, false}, 99, 0, false},
      {"fast forward in the run-up: to the winning run's start", {100, 50, 4, false}, 0, 50, false},
      {"leaving: every frame left, then past the end", {1000, 0, 1, true}, 100, 900, false},
      {"leaving a long ride: covered until the rest is run", {10000, 0, 4, true}, 100, kBudget, true},
      {"the recorded frames are over", {100, 0, 4, false}, 100, 0, false},
      {"leaving once they are over", {100, 0, 1, true}, 100, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.plan.unseenBefore(c.next), c.unseen);
    EXPECT_EQ(c.plan.hidden(c.next), c.hidden);
  }
}

// The watched frames run from showFrom up to, but not including, the frame count: 922 to 1775
// here.
TEST(WatchPlan, OnlyTheWinningRunIsWatchedAndNothingAfterLeaving) {
  WatchPlan plan{1776, 922, 1, false};
  EXPECT_FALSE(plan.watched(0));
  EXPECT_FALSE(plan.watched(921));
  EXPECT_TRUE(plan.watched(922));
  EXPECT_TRUE(plan.watched(1775));
  // Frame 1000 lies inside the winning run, so only the leaving flag can make it unwatched.
  plan.leaving = true;
  EXPECT_FALSE(plan.watched(1000));
}

}  // namespace
}  // namespace stuntline
