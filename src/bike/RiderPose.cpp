// The two stand-alone rider-pose components (see RiderPose.hpp).
#include "bike/RiderPose.hpp"

namespace stuntline {

// The hips go first: where the limbs hang below them, moving the hips later would carry hands and
// feet off their targets. Only positions are copied; rotations stay.
void RagdollTest::onTick() {
  auto put = [](const Handle<SceneObject>& bone, const Handle<SceneObject>& target) {
    bone->transform().setPosition(target->transform().position());
  };
  put(hips, hipsPos);
  put(rightHand, rightHandPos);
  put(rightFoot, rightFootPos);
  put(leftHand, leftHandPos);
  put(leftFoot, leftFootPos);
}

// Weight and position are set again on every pass, so the goals follow targets that move with the
// bike.
void AnimatorTest::onIkPass() {
  Animator& animator = *thisAnimator;
  auto goal = [&animator](Animator::IkGoal g, const Handle<SceneObject>& target) {
    animator.setIkPositionWeight(g, 1);
    animator.setIkPosition(g, target->transform().position());
  };
  goal(Animator::IkGoal::RightHand, rightHandPos);
  goal(Animator::IkGoal::RightFoot, rightFootPos);
  goal(Animator::IkGoal::LeftHand, leftHandPos);
  goal(Animator::IkGoal::LeftFoot, leftFootPos);
}

}  // namespace stuntline
