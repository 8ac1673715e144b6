/*
 * Checks pose tracks and samples them, holding the first key before the start and the last after
 * the end. sample() indexes each non-empty channel by key number, so a track must pass problem()
 * first.
 */
#include "platform/render/Keyframes.hpp"

#include <algorithm>

namespace stuntline {

std::string Keyframes::problem() const {
  if (times.empty()) return "no key times";
  // Negated so that a NaN among the times fails too; equal times would divide by zero in sample().
  for (std::size_t i = 1; i < times.size(); ++i)
    if (!(times[i] > times[i - 1])) return "key times must rise";
  auto check = [&](const std::vector<Vec3>& v, const char* what) -> std::string {
    if (!v.empty() && v.size() != times.size())
      return std::string(what) + " has " + std::to_string(v.size()) + " keys for " +
             std::to_string(times.size()) + " times";
    return {};
  };
  for (auto p : {check(positions, "positions"), check(rotations, "rotations"), check(scales, "scales")})
    if (!p.empty()) return p;
  return {};
}

Pose Keyframes::sample(float t) const {
  Pose pose;
  if (times.empty()) return pose;
  std::size_t i = 0;
  float f = 0;
  if (t >= times.back()) {
    i = times.size() - 1;
  } else if (t > times.front()) {
    // Last key at or before t: times 0, 1, 3 with t = 2 give i = 1, f = 0.5.
    i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    f = (t - times[i]) / (times[i + 1] - times[i]);
  }
  const std::size_t j = std::min(i + 1, times.size() - 1);
  if (!positions.empty()) pose.position = glm::mix(positions[i], positions[j], f);
  if (!scales.empty()) pose.scale = glm::mix(scales[i], scales[j], f);
  if (!rotations.empty())
    pose.rotation = glm::slerp(quatFromEuler(rotations[i]), quatFromEuler(rotations[j]), f);
  return pose;
}

}  // namespace stuntline
