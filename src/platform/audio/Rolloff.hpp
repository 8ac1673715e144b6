// How loud a spatial sound is at a distance from the listener: logarithmic (full volume
// up to the minimum distance, then falling as min / d) or linear (full at the minimum
// distance, silent at the maximum).
#pragma once

#include <algorithm>
#include <string_view>

namespace stuntline {

enum class RolloffMode { Logarithmic, Linear };

inline bool parseRolloffMode(std::string_view text, RolloffMode& out) {
  if (text == "logarithmic")
    out = RolloffMode::Logarithmic;
  else if (text == "linear")
    out = RolloffMode::Linear;
  else
    return false;
  return true;
}

inline float rolloffGain(RolloffMode mode, float distance, float minDistance, float maxDistance) {
  const float lo = std::max(minDistance, 1e-4f);
  const float hi = std::max(maxDistance, lo);
  const float d = std::clamp(distance, lo, hi);
  if (mode == RolloffMode::Linear) return hi > lo ? 1.0f - (d - lo) / (hi - lo) : 1.0f;
  return lo / d;
}

}  // namespace stuntline
