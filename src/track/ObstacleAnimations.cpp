// Obstacles started by a touch (see ObstacleAnimations.hpp). Nothing sets an animator
// parameter back: a container stays as the touch left it until the level is loaded again.
#include "track/ObstacleAnimations.hpp"

#include "platform/render/Animation.hpp"

namespace stuntline {
namespace {

void raise(const SceneObject* on, const char* parameter) {
  if (!on) return;
  if (auto animator = on->getComponent<Animator>()) animator->setBool(parameter, true);
}

}  // namespace

void RampDownAnimatorControl::contact() {
  if (count == 0)
    if (SceneObject* ramp = rampDown.tryGet())
      if (auto animation = ramp->getComponent<LegacyAnimation>()) animation->play();
  count += 1;
}

void ContainerAnimation::onCollisionEntry(const Contact&) { raise(&object(), "IsDown"); }

void ContainerRotateAnimationControl::onCollisionEntry(const Contact&) { raise(&object(), "IsRotate"); }

void ContainerRotateUp::onCollisionEntry(const Contact&) { raise(ContainerToRotate.tryGet(), "IsUp"); }

}  // namespace stuntline
