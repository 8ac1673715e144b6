// The compact bike state: the state one racing bike streams (six input flags, position,
// rotation, velocity, tilt and the rider's distance to the finish, in the order its
// bike-state component writes them) in a fixed layout of 24 bytes instead of a tagged
// value each. Position travels as three floats; the rotation as its three smallest
// components in 10 bits each (the largest is rebuilt from them), the velocity in 11 bits
// a component (±100 m/s), the tilt in 9 bits (±4) and the distance to the finish in
// tenths of a metre (a code of its own for "not measured yet"). See
// docs/net-wire-format.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NetValue.hpp"

namespace stuntline::net {

struct BikeStateLayout {
  static constexpr std::size_t kInputs = 6;
  static constexpr std::size_t kValues = kInputs + 3 + 4 + 3 + 1 + 1;
  static constexpr std::size_t kMotionBytes = 9;  // rotation, velocity and tilt, packed
  static constexpr float kMaxSpeed = 100;         // m/s a velocity component keeps; faster is clamped
  static constexpr float kMaxTilt = 4;
  // The distance to the finish travels in tenths of a metre; farther is clamped.
  static constexpr float kToFinishStep = 0.1f;
  static constexpr std::uint16_t kToFinishUnknown = 0xffff;
  static constexpr float kMaxToFinish = (kToFinishUnknown - 1) * kToFinishStep;
  // The value that stands for a distance to the finish not measured yet.
  static constexpr float kNotMeasured = -1;
};

// True when `values` has the shape of a bike's state: six bools, then twelve floats.
bool isBikeState(const std::vector<NetValue>& values);

// The bytes after the inputs byte and the position: rotation, velocity and tilt of
// `values` (a bike state's shape) quantised and packed; the inputs byte carries the
// largest rotation component's index in its top two bits. Then the distance to the finish.
struct PackedBike {
  std::uint8_t inputs = 0;
  std::array<float, 3> position{};
  std::array<std::uint8_t, BikeStateLayout::kMotionBytes> motion{};
  std::uint16_t toFinish = BikeStateLayout::kToFinishUnknown;
};
PackedBike packBikeState(const std::vector<NetValue>& values);
// The values back, or a message saying which field is out of range.
std::optional<std::vector<NetValue>> unpackBikeState(const PackedBike& packed, std::string* error);
// Whether `values`, read from `packed`, pack to the same bits again: a rotation whose
// three smaller components are not the smaller ones of a unit rotation does not.
bool isCanonical(const PackedBike& packed, const std::vector<NetValue>& values);

}  // namespace stuntline::net
