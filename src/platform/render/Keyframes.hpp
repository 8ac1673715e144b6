// A pose track: times with positions, rotations (Euler degrees) and scales, any of which
// may be left out, sampled by linear interpolation (rotations along the shorter arc).
// Animation clips and cut-scene timelines both read poses from one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Math.hpp"

namespace stuntline {

struct Pose {
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
  std::optional<Vec3> scale;
};

struct Keyframes {
  std::vector<float> times;  // seconds, rising
  std::vector<Vec3> positions;
  std::vector<Vec3> rotations;
  std::vector<Vec3> scales;

  // Empty when the track is well formed, else what is wrong with it.
  std::string problem() const;
  float duration() const { return times.empty() ? 0.0f : times.back(); }
  Pose sample(float t) const;
};

}  // namespace stuntline
