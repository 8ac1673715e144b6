// The two stand-alone rider-pose components on a bare engine: RagdollTest puts each bone
// on its own target every frame tick, AnimatorTest gives the animator a full-weight IK
// goal at each limb's own target (the hips target is not used).
#include <gtest/gtest.h>

#include "bike/RiderPose.hpp"

namespace stuntline {
namespace {

// Five bones and five targets, each target somewhere else.
struct Rig {
  Engine engine;
  Handle<SceneObject> rider = engine.createObject("Rider");
  Handle<SceneObject> bones[5], targets[5];
  static constexpr const char* kNames[5] = {"Hips", "RightHand", "RightFoot", "LeftHand", "LeftFoot"};
  Rig() {
    for (int i = 0; i < 5; ++i) {
      bones[i] = engine.createObject(kNames[i], rider.tryGet());
      targets[i] = engine.createObject(std::string(kNames[i]) + "Pos");
      targets[i]->transform().setPosition({float(i + 1), float(10 * (i + 1)), float(-i)});
    }
  }
  Vec3 target(int i) const { return targets[i]->transform().position(); }
};

TEST(RagdollTest, PutsEveryBoneOnItsOwnTargetEveryFrameTick) {
  Rig rig;
  auto pose = rig.rider->addComponent<RagdollTest>();
  pose->hips = rig.bones[0];
  pose->rightHand = rig.bones[1];
  pose->rightFoot = rig.bones[2];
  pose->leftHand = rig.bones[3];
  pose->leftFoot = rig.bones[4];
  pose->hipsPos = rig.targets[0];
  pose->rightHandPos = rig.targets[1];
  pose->rightFootPos = rig.targets[2];
  pose->leftHandPos = rig.targets[3];
  pose->leftFootPos = rig.targets[4];
  for (int frame = 0; frame < 2; ++frame) {
    rig.engine.runFrame();
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(rig.bones[i]->transform().position(), rig.target(i)) << Rig::kNames[i];
    rig.targets[2]->transform().translate({0, 1, 0});  // a target that moves is followed
  }
}

TEST(AnimatorTest, GivesEachHandAndFootAFullWeightGoalAtItsTarget) {
  Rig rig;
  auto animator = rig.rider->addComponent<Animator>();
  animator->rightHand = rig.bones[1];
  animator->rightFoot = rig.bones[2];
  animator->leftHand = rig.bones[3];
  animator->leftFoot = rig.bones[4];
  auto pose = rig.rider->addComponent<AnimatorTest>();
  pose->thisAnimator = animator;
  pose->hipsPos = rig.targets[0];
  pose->rightHandPos = rig.targets[1];
  pose->rightFootPos = rig.targets[2];
  pose->leftHandPos = rig.targets[3];
  pose->leftFootPos = rig.targets[4];
  rig.engine.runFrame();
  for (auto goal : {Animator::IkGoal::RightHand, Animator::IkGoal::RightFoot, Animator::IkGoal::LeftHand,
                    Animator::IkGoal::LeftFoot})
    EXPECT_EQ(animator->ikPositionWeight(goal), 1);
  animator->applyIk();
  for (int i = 1; i < 5; ++i)
    EXPECT_EQ(rig.bones[i]->transform().position(), rig.target(i)) << Rig::kNames[i];
  EXPECT_EQ(rig.bones[0]->transform().position(), Vec3(0, 0, 0)) << "the hips stay the animation's";
}

}  // namespace
}  // namespace stuntline
