// The checks on another rider's reported finish (see FinishClaim.hpp).
#include "multiplayer/FinishClaim.hpp"

#include <cstdio>

namespace stuntline::race {
namespace {

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

}  // namespace

// 400 m gives 400 / 40 = 10 s; a distance of zero or less gives 0, which sets no minimum.
double shortestRide(float straightDistance) {
  return straightDistance > 0 ? static_cast<double>(straightDistance) / kTopSpeed : 0.0;
}

// With start 100 and shortestRide 10, earliest is 110: a claim of 109 is refused, one of 110 goes
// on to the arrival check.
std::optional<std::string> tooEarly(const FinishReport& r) {
  if (!r.started) return "the race has not started here";
  const double earliest = r.start + r.shortestRide;
  if (r.claimed < earliest)
    return "it claims a finish " + seconds(r.claimed - r.start) + " after the start, and the track takes " +
           seconds(r.shortestRide) + " at the least";
  // Only the arrival gets the clock allowance: 108.5 + 1 is refused, 109 + 1 passes.
  if (r.arrived + kClockSkew < earliest)
    return "it came " + seconds(r.arrived - r.start) + " after the start, and the track takes " +
           seconds(r.shortestRide) + " at the least";
  return std::nullopt;
}

}  // namespace stuntline::race
