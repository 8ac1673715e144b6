// How a garage bike rides: each bike's handling lives in a file of its own
// (content/bikes/bikeK.json, written by tools/bike/make_bike.py), read when the bike is
// dressed as that garage bike. Every value must lie within its range, the feel of the
// first bike give or take; a file with a value missing, unknown or out of range is
// refused whole, and the bike keeps the handling it has.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace stuntline {

struct BikeHandling {
  float topSpeed = 60;         // drive strength; the rear wheel's top spin, rad/s
  float inAirRotation = 15;    // lean torque factor in the air
  float wheelieStrength = 30;  // lift factor when leaning back on the ground
  float mass = 20;             // the frame's mass, kg
  float suspension = 4;        // the swing arm's travel either way, degrees
  friend bool operator==(const BikeHandling&, const BikeHandling&) = default;
};

namespace handling {

struct Range {
  std::string_view name;
  float lowest, highest;
  float BikeHandling::*value;
};

// Every value of a handling file, with the values it may take (the garage's bars span
// them too).
inline constexpr std::array<Range, 5> kRanges{{
    {"topSpeed", 45, 75, &BikeHandling::topSpeed},
    {"inAirRotation", 10, 20, &BikeHandling::inAirRotation},
    {"wheelieStrength", 20, 40, &BikeHandling::wheelieStrength},
    {"mass", 14, 26, &BikeHandling::mass},
    {"suspension", 2, 8, &BikeHandling::suspension},
}};

// The handling in a file's numbers, or why the file is refused; `shown` names the file
// in the message.
std::variant<BikeHandling, std::string> fromNumbers(
    const std::vector<std::pair<std::string, double>>& numbers, std::string_view shown);

}  // namespace handling

}  // namespace stuntline
