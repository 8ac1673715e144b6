// Position and scale tweens: start delay, both directions, exact end states, replay.
#include "platform/ui/Tween.hpp"

#include "testing/InterfaceFixture.hpp"

namespace stuntline {
namespace {

class TweenTest : public InterfaceFixture {
 protected:
  // 60 frames a second, headless: each frame is 1/60 s.
  template <class T>
  T& tween(Vec3 from, Vec3 to, float duration, float delay) {
    auto o = engine_.createObject("Panel");
    auto t = o->addComponent<T>();
    t->from = from;
    t->to = to;
    t->duration = duration;
    t->startDelay = delay;
    return *t;
  }
};

TEST_F(TweenTest, ForwardWaitsItsDelayAndEndsExactly) {
  auto& t = tween<PositionTween>({-1000, 540, 0}, {960, 540, 0}, 0.5f, 0.25f);
  t.PlayForward();
  const Transform& pose = t.transform();
  // Checked before any frame has run, so PlayForward itself must set the start pose, even with a
  // delay pending.
  EXPECT_EQ(pose.localPosition(), Vec3(-1000, 540, 0)) << "starts at from at once";
  // 15 frames at 1/60 s are exactly the 0.25 s delay, so movement may begin only after them.
  frames(15);  // the delay
  EXPECT_EQ(pose.localPosition(), Vec3(-1000, 540, 0));
  // Delay and run take 15 + 30 = 45 frames. These two show movement has begun, and the next 30
  // bring the total to 47, past the end.
  frames(2);
  EXPECT_GT(pose.localPosition().x, -1000);
  EXPECT_TRUE(t.isPlaying());
  frames(30);
  EXPECT_EQ(pose.localPosition(), Vec3(960, 540, 0)) << "exactly the end state";
  EXPECT_FALSE(t.isPlaying());
}

TEST_F(TweenTest, ReverseRunsBackToFrom) {
  auto& t = tween<ScaleTween>({0, 0, 0}, {1, 1, 1}, 0.2f, 0);
  t.PlayReverse();
  // Reverse starts from the "to" state at once. The 0.2 s run is 12 frames, so 6 frames land
  // midway and 6 more finish it.
  EXPECT_EQ(t.transform().localScale(), Vec3(1, 1, 1));
  frames(6);
  const float mid = t.transform().localScale().x;
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1);
  frames(6);
  EXPECT_EQ(t.transform().localScale(), Vec3(0, 0, 0));
  EXPECT_FALSE(t.isPlaying());
}

TEST_F(TweenTest, PlayingAgainWhileRunningStartsOver) {
  auto& t = tween<PositionTween>({0, 0, 0}, {100, 0, 0}, 1.0f, 0.5f);
  t.PlayForward();
  // 50 frames are about 0.83 s: 0.5 s of delay and a third of the 1 s run.
  frames(50);  // past the delay, part of the way
  ASSERT_GT(t.transform().localPosition().x, 0);
  t.PlayForward();
  EXPECT_EQ(t.transform().localPosition().x, 0) << "back to the start";
  frames(30);
  EXPECT_EQ(t.transform().localPosition().x, 0) << "and the delay counts again";
  t.PlayReverse();  // turn round mid-run
  // 30 frames for the delay, 60 for the run and one to spare. A reverse run ends at "from", which
  // is 0 here.
  frames(30 + 61);
  EXPECT_EQ(t.transform().localPosition(), Vec3(0, 0, 0));
  EXPECT_FALSE(t.forward());
}

TEST_F(TweenTest, InterfaceTweensRunWhilePausedUnlessTiedToGameTime) {
  auto& menu = tween<PositionTween>({0, 0, 0}, {10, 0, 0}, 0.1f, 0);
  auto& world = tween<PositionTween>({0, 0, 0}, {10, 0, 0}, 0.1f, 0);
  world.ignoreTimeScale = false;
  engine_.time().setTimeScale(1e-6);
  menu.PlayForward();
  world.PlayForward();
  // Ten frames are about 0.17 s of real time, enough for the 0.1 s run, but almost no game time at
  // this scale.
  frames(10);
  EXPECT_EQ(menu.transform().localPosition().x, 10);
  EXPECT_LT(world.transform().localPosition().x, 0.01f);
}

}  // namespace
}  // namespace stuntline
