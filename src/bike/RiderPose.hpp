// Two stand-alone ways of posing a rider on a bike, for rigs without a BikeController
// doing it: RagdollTest puts the hip, hand and foot bones on their targets every frame
// tick; AnimatorTest gives a humanoid animator IK goals for hands and feet on its IK pass.
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/render/Animation.hpp"

namespace stuntline {

class RagdollTest : public Component {
 public:
  static constexpr std::string_view kTypeName = "RagdollTest";
  static void describe(FieldList<RagdollTest>& f) {
    f.field("hips", &RagdollTest::hips)
        .field("rightHand", &RagdollTest::rightHand)
        .field("rightFoot", &RagdollTest::rightFoot)
        .field("leftHand", &RagdollTest::leftHand)
        .field("leftFoot", &RagdollTest::leftFoot)
        .field("hipsPos", &RagdollTest::hipsPos)
        .field("rightHandPos", &RagdollTest::rightHandPos)
        .field("rightFootPos", &RagdollTest::rightFootPos)
        .field("leftHandPos", &RagdollTest::leftHandPos)
        .field("leftFootPos", &RagdollTest::leftFootPos);
  }

  Handle<SceneObject> hips, rightHand, rightFoot, leftHand, leftFoot;
  Handle<SceneObject> hipsPos, rightHandPos, rightFootPos, leftHandPos, leftFootPos;

  void onTick() override;
};

class AnimatorTest : public Component {
 public:
  static constexpr std::string_view kTypeName = "AnimatorTest";
  static void describe(FieldList<AnimatorTest>& f) {
    f.field("thisAnimator", &AnimatorTest::thisAnimator)
        .field("hipsPos", &AnimatorTest::hipsPos)
        .field("rightHandPos", &AnimatorTest::rightHandPos)
        .field("rightFootPos", &AnimatorTest::rightFootPos)
        .field("leftHandPos", &AnimatorTest::leftHandPos)
        .field("leftFootPos", &AnimatorTest::leftFootPos);
  }

  Handle<Animator> thisAnimator;
  Handle<SceneObject> hipsPos;  // kept with the others; the hips are the animation's own
  Handle<SceneObject> rightHandPos, rightFootPos, leftHandPos, leftFootPos;

  void onIkPass() override;
};

}  // namespace stuntline
