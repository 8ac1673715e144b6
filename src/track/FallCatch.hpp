// The catch under a level. Broken-off bike parts and the crashed rider's ragdoll can leave
// the track over its edge; without a floor under them they would fall for as long as the
// level stays open. The catch is one trigger box far below the level's lowest ground,
// sized from the level's own static world: whatever moving body falls into it is put to
// rest (its object is switched off, which takes it out of the world). The box goes into
// the world with the level's first crash, when parts first come loose: a run that never
// crashes steps exactly the world it always did (a new object in the world changes the
// order in which the physics meets its pairs, and so the last bits of a recorded ride).
// Nothing is looked at from frame to frame while nothing falls but one count of crashes:
// the world reports a body only when one enters the box. The bike a rider still rides is never put to rest;
// its bodies that fell in are watched, frame by frame, only until that bike has crashed
// (the rider's body touching the catch is a crash like any other) or they leave the box.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/physics/PhysicsTypes.hpp"

namespace stuntline {

namespace fallcatch {

// The catch's top lies below the level's lowest point by the level's own height, and at
// least this far, so it is never in the camera's view of the ground.
constexpr float kLeastDrop = 10;
// It reaches past the level's footprint, and down from its top, by the level's length or
// width, whichever is greater, and at least this far: a part thrown far out still falls
// into it, and no fall is fast enough to pass through it in one physics step.
constexpr float kLeastReach = 100;

// The catch under a level whose solid static world spans `level`.
Bounds catchVolume(const Bounds& level);

}  // namespace fallcatch

class FallCatcher : public Component {
 public:
  static constexpr std::string_view kTypeName = "FallCatcher";
  static void describe(FieldList<FallCatcher>&) {}

  void onFirstFrame() override;
  void onTick() override;
  void onTriggerEntry(const Contact& contact) override;

  // How many bodies fell into the catch and were put to rest.
  int restedCount() const { return rested_; }

 private:
  // Measures the level and puts the box under it.
  void place();
  void rest(SceneObject& fallen);

  bool placed_ = false;
  Bounds volume_;
  int crashesSeen_ = 0;  // the engine's crash count when the level started
  int rested_ = 0;
  std::vector<Handle<SceneObject>> ridden_;  // in the box, of a bike that was still ridden
};

}  // namespace stuntline
