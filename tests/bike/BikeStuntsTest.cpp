// Flips and air time on a whole bike in a shipped level: a back flip ridden off Level1's
// kicker shows its label and scores 200, the jump's air time is paid on landing; flips
// posed high above the track time their label; a short drop scores no air time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Tween.hpp"
#include "testing/RideLab.hpp"

namespace stuntline {
namespace {

using testing::RideLab;

ScaleTween& tweenOf(const Handle<TextLabel>& label) { return *label->object().getComponent<ScaleTween>(); }
float scaleOf(const Handle<TextLabel>& label) { return label->transform().localScale().x; }
// The points on an air-time label ("Air Time\n  N").
int pointsOn(const TextLabel& label) {
  const std::string prefix = "Air Time\n  ";
  if (label.text.rfind(prefix, 0) != 0) return -1;
  return std::stoi(label.text.substr(prefix.size()));
}

// Puts up the in-game display, whose labels' tweens run only while it is up.
void showInGamePanel(RideLab& lab) {
  lab.menu().inGamePlayPanel->setActive(true);
  ASSERT_TRUE(lab.menu().flipLabel->object().activeInHierarchy());
}

// Moves and turns the bike's five bodies as one, so that the body's nose angle is z
// degrees about its centre, and stills them.
void poseNose(BikeController& b, float z) {
  const Vec3 centre = b.body->transform().position();
  const Quat turn =
      glm::angleAxis(glm::radians(z), Vec3(0, 0, 1)) * glm::inverse(b.body->transform().rotation());
  for (const auto& part : {b.body->object().handle(), b.frontFork, b.frontWheel, b.rearFork, b.rearWheel}) {
    Transform& t = part->transform();
    t.setPose(centre + turn * (t.position() - centre), turn * t.rotation());
    auto rb = part->getComponent<RigidBody>();
    rb->setVelocity({0, 0, 0});
    rb->setAngularVelocity({0, 0, 0});
  }
}

TEST(BackFlip, OffTheLevel1KickerShowsItsLabelScores200AndTheLandingPaysTheAirTime) {
  RideLab lab("Level1");
  BikeController& b = lab.bike();
  UIManager1& menu = lab.menu();
  showInGamePanel(lab);
  lab.hold(true, false);
  // Up the kicker, then lean back from before its lip until the flip is armed, and let it
  // turn on by itself.
  lab.runUntil(30.0, [&] { return b.ride.inAir || b.body->transform().position().x > 160; });
  lab.hold(true, false, true, false);
  lab.runUntil(2.0, [&] { return b.ride.inAir; });
  ASSERT_TRUE(b.ride.inAir) << "Level1's kicker throws the bike into the air";
  const double takeOff = lab.engine().time().gameTime();
  const int before = BikeController::score(lab.engine());
  const auto bursts = b.backflipParticle->emittedTotal();
  double flippedAt = -1;
  lab.runUntil(2.5, [&] {
    if (b.flip) lab.hold(true, false);
    if (BikeController::score(lab.engine()) == before) return false;
    flippedAt = lab.engine().time().gameTime();
    return true;
  });
  ASSERT_GE(flippedAt, 0) << "no flip counted in the air";
  EXPECT_TRUE(b.ride.inAir) << "counted in the air, before the landing pays anything";
  EXPECT_EQ(BikeController::score(lab.engine()), before + 200);
  EXPECT_EQ(menu.flipLabel->text, "Back Flip \n +200");
  EXPECT_TRUE(tweenOf(menu.flipLabel).forward() && tweenOf(menu.flipLabel).isPlaying()) << "it pops up";
  EXPECT_EQ(b.backflipParticle->emittedTotal(), bursts + 1);

  // Level out for the landing: lean against the turn the bike will have in 0.3 s.
  lab.runUntil(3.0, [&] {
    const float ahead = lab.noseAngle() + 0.3f * glm::degrees(lab.body().angularVelocity().z);
    lab.hold(true, false, ahead<-5, ahead> 5);
    return !b.ride.inAir;
  });
  lab.hold(true, false);
  const double airTime = lab.engine().time().gameTime() - takeOff;
  const int paid = BikeController::score(lab.engine()) - before - 200;
  std::printf("[stunt] back flip %.2f s after take-off, landed after %.2f s at %.0f deg, air time paid %d\n",
              flippedAt - takeOff, airTime, lab.noseAngle(), paid);
  ASSERT_FALSE(b.ride.inAir);
  EXPECT_FALSE(b.crashed);
  EXPECT_LT(std::abs(lab.noseAngle()), 30) << "a clean landing";
  EXPECT_GT(airTime, 1.2) << "a jump long enough to score";
  EXPECT_GT(paid, 0);
  EXPECT_EQ(paid, pointsOn(*menu.AirTimeLabel)) << "the landing pays what the label showed last";
  EXPECT_EQ(scaleOf(menu.AirTimeLabel), 1) << "which stays up until 0.3 s after the landing";
  EXPECT_EQ(b.jump.airScore, 0);

  lab.runUntil(0.5, [] { return false; });
  EXPECT_FALSE(tweenOf(menu.AirTimeLabel).forward()) << "the air-time label shrinks away after the landing";
  EXPECT_FALSE(tweenOf(menu.flipLabel).forward()) << "and the flip label 0.5 s after the flip";
  lab.runUntil(1.0, [&] { return b.crashed; });
  EXPECT_FALSE(b.crashed) << "rides on";
}

// A ride on Level1 with the bike held high above the track, where its nose angle can be
// set frame by frame.
struct HighBike {
  RideLab lab{"Level1"};
  BikeController& b = lab.bike();
  UIManager1& menu = lab.menu();
  HighBike() {
    showInGamePanel(lab);
    lab.frames(5);
    for (const auto& part : {b.body->object().handle(), b.frontFork, b.frontWheel, b.rearFork, b.rearWheel})
      part->transform().translate({0, 60, 0});
  }
  // One frame tick at nose angle z.
  void at(float z) {
    poseNose(b, z);
    lab.frames(1);
  }
  int score() { return BikeController::score(lab.engine()); }
};

TEST(FlipLabel, TwoFlipsUnderHalfASecondApartShowTheSecondForLessThanHalfASecond) {
  HighBike t;
  t.at(215);
  t.at(330);
  ASSERT_EQ(t.score(), 200);
  const double first = t.lab.engine().time().gameTime();
  t.lab.runUntil(0.2, [&] { return false; });
  t.at(215);
  t.at(340);
  EXPECT_EQ(t.score(), 400) << "each flip scores 200";
  EXPECT_EQ(t.menu.flipLabel->text, "Back Flip \n +200");
  ScaleTween& tween = tweenOf(t.menu.flipLabel);
  double hidden = -1;
  t.lab.runUntil(1.5, [&] {
    if (hidden < 0 && !tween.forward()) hidden = t.lab.engine().time().gameTime() - first;
    poseNose(t.b, 340);
    return false;
  });
  std::printf("[stunt] flip label shrinks %.3f s after the first of two flips 0.25 s apart\n", hidden);
  EXPECT_GE(hidden, 0.5 - 1e-6);
  EXPECT_LT(hidden, 0.55) << "0.5 s after the first flip";
  EXPECT_FALSE(tween.forward()) << "the second flip's hide leaves it hidden";
  EXPECT_EQ(scaleOf(t.menu.flipLabel), 0);
  EXPECT_EQ(t.score(), 400);
}

TEST(FlipLabel, AFrontFlipAfterArmingNoseUpShowsItsTextAndBurst) {
  HighBike t;
  const auto bursts = t.b.frontflipParticle->emittedTotal();
  for (const float z : {90.0f, 180.0f, 215.0f, 180.0f, 90.0f, 20.0f}) t.at(z);
  EXPECT_EQ(t.score(), 200);
  EXPECT_EQ(t.menu.flipLabel->text, "Front Flip \n +200");
  EXPECT_EQ(t.b.frontflipParticle->emittedTotal(), bursts + 1);
  t.lab.runUntil(0.3, [&] { return false; });
  EXPECT_EQ(scaleOf(t.menu.flipLabel), 1) << "popped up to full size";
}

TEST(AirTime, AJumpUnderASecondScoresNothingButItsLandingHidesTheLabelAndShowsTheScore) {
  RideLab lab("Level1");
  BikeController& b = lab.bike();
  showInGamePanel(lab);
  lab.frames(5);
  auto scoreLabel = lab.engine().createObject("Score")->addComponent<TextLabel>();
  b.scoreText = scoreLabel;
  BikeController::score(lab.engine()) = 70;
  // The label of an earlier jump is still up.
  const Handle<TextLabel>& label = lab.menu().AirTimeLabel;
  label->text = "Air Time\n  40";
  tweenOf(label).PlayForward();
  // A drop of 2.5 m lasts about 0.7 s.
  for (const auto& part : {b.body->object().handle(), b.frontFork, b.frontWheel, b.rearFork, b.rearWheel})
    part->transform().translate({0, 2.5f, 0});
  bool flew = false;
  const double dropped = lab.engine().time().gameTime();
  lab.runUntil(3.0, [&] {
    flew = flew || b.ride.inAir;
    return flew && !b.ride.inAir;
  });
  ASSERT_TRUE(flew);
  ASSERT_FALSE(b.ride.inAir) << "landed";
  ASSERT_LT(lab.engine().time().gameTime() - dropped, 1.0);
  EXPECT_EQ(BikeController::score(lab.engine()), 70);
  EXPECT_EQ(label->text, "Air Time\n  40") << "not a scoring jump";
  EXPECT_EQ(scoreLabel->text, "SCORE : 70");
  lab.runUntil(0.25, [] { return false; });
  EXPECT_TRUE(tweenOf(label).forward()) << "the hide waits 0.3 s";
  lab.runUntil(0.4, [] { return false; });
  EXPECT_FALSE(tweenOf(label).forward()) << "then plays the tween in reverse";
  EXPECT_EQ(scaleOf(label), 0);
}

}  // namespace
}  // namespace stuntline
