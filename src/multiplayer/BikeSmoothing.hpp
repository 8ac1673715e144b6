// How a copy of another rider's bike follows the state its owner streams: within the
// snap distance it moves a share Δ × factor (at most all) of the way to the target put
// ahead by the received velocity for the time since the state came; at the snap distance
// or beyond it jumps to the received pose. Rotations turn by a normalised linear
// interpolation with the same share.
#pragma once

#include "core/Math.hpp"

namespace stuntline::race {

struct Pose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

struct StreamedTarget {
  Vec3 position{0, 0, 0};
  Quat rotation{0, 0, 0, 0};
  Vec3 velocity{0, 0, 0};
  double updateTime = 0;
};

// `current` is the moved object's pose; `distance` how far the measured object is from
// the target position; `now` the game time and `dt` the physics step.
Pose followStep(const Pose& current, float distance, const StreamedTarget& target, double now, float dt,
                float snapDistance, float factor);

// Normalised linear interpolation from a to b by t (0..1), the short way round.
Quat nlerp(const Quat& a, const Quat& b, float t);

}  // namespace stuntline::race
