// Obstacles that start moving when something first touches them: a ramp that drops into
// place, and containers that tip, turn or lift. Each one only starts an animation; the
// animations themselves are level content (clips of a LegacyAnimation or an Animator).
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

// Plays the default clip of `rampDown`'s LegacyAnimation at the first contact of any
// object, by trigger or by collision; later contacts are only counted.
class RampDownAnimatorControl : public Component {
 public:
  static constexpr std::string_view kTypeName = "RampDownAnimatorControl";

  Handle<SceneObject> rampDown;
  int count = 0;  // contacts so far

  static void describe(FieldList<RampDownAnimatorControl>& f) {
    f.field("rampDown", &RampDownAnimatorControl::rampDown);
  }

  void onTriggerEntry(const Contact&) override { contact(); }
  void onCollisionEntry(const Contact&) override { contact(); }

 private:
  void contact();
};

// A collision with anything sets "IsDown" on this object's Animator.
class ContainerAnimation : public Component {
 public:
  static constexpr std::string_view kTypeName = "ContainerAnimation";
  void onCollisionEntry(const Contact&) override;
};

// A collision with anything sets "IsRotate" on this object's Animator.
class ContainerRotateAnimationControl : public Component {
 public:
  static constexpr std::string_view kTypeName = "ContainerRotateAnimationControl";
  void onCollisionEntry(const Contact&) override;
};

// A collision with anything sets "IsUp" on the Animator of `ContainerToRotate`.
class ContainerRotateUp : public Component {
 public:
  static constexpr std::string_view kTypeName = "ContainerRotateUp";

  Handle<SceneObject> ContainerToRotate;

  static void describe(FieldList<ContainerRotateUp>& f) {
    f.field("ContainerToRotate", &ContainerRotateUp::ContainerToRotate);
  }

  void onCollisionEntry(const Contact&) override;
};

}  // namespace stuntline
