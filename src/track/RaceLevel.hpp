// What the track's checkpoints and the menu's repositioning and replay reach of a race's
// level manager, while a race scene is loaded (the multiplayer module provides it): the
// checkpoint a rider entered, and a fresh race bike after a crash or for a replay.
#pragma once

#include "core/Engine.hpp"
#include "core/Math.hpp"

namespace stuntline {

class RaceLevel {
 public:
  virtual ~RaceLevel() = default;
  // The rider-body trigger on `rider` entered the checkpoint standing at `at`.
  virtual void checkpointEntered(SceneObject& rider, const Vec3& at) = 0;
  // The rider asked for a fresh bike from the loss page.
  virtual void GenrateNewBike() = 0;
  // The rider asked to ride again from the start: a fresh bike at his start slot, in the
  // race that goes on (reloading the track would drop him out of it).
  virtual void replayRace() = 0;
};

// Where an engine keeps its race level manager (engine.state<RaceLevelStatics>()).
struct RaceLevelStatics {
  Handle<Component> instance;
};

// The live race level manager of this engine; null outside a race.
inline RaceLevel* raceLevel(const Engine& engine) {
  const auto* statics = engine.findState<RaceLevelStatics>();
  return statics ? dynamic_cast<RaceLevel*>(statics->instance.tryGet()) : nullptr;
}

}  // namespace stuntline
