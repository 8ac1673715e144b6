// The compact bike state: the state one racing bike streams (six input flags, position,
// rotation, velocity, tilt and the rider's distance to the finish, in the order its
// bike-state component writes them) in a fixed layout of 24 bytes instead of a tagged
// value each. Position travels as three floats; the rotation as its three smallest
// components in 10 bits each (the largest is rebuilt from them), the velocity in 11 bits
// a component (±100 m/s), the tilt in 9 bits (±4) and the distance to the finish in
// tenths of a metre (a code of its own for "not measured yet"). See
// docs/net-wire-format.md. The room service carries the 24 bytes unread; this is the
// game's packer for them (BikeStatePacker), and the room server's check of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NetValue.hpp"
#include "platform/net/StatePacker.hpp"

namespace stuntline::race {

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
bool isBikeState(const std::vector<net::NetValue>& values);

// The bytes after the inputs byte and the position: rotation, velocity and tilt of
// `values` (a bike state's shape) quantised and packed; the inputs byte carries the
// largest rotation component's index in its top two bits. Then the distance to the finish.
struct PackedBike {
  std::uint8_t inputs = 0;
  std::array<float, 3> position{};
  std::array<std::uint8_t, BikeStateLayout::kMotionBytes> motion{};
  std::uint16_t toFinish = BikeStateLayout::kToFinishUnknown;
};
PackedBike packBikeState(const std::vector<net::NetValue>& values);
// The values back, or a message saying which field is out of range.
std::optional<std::vector<net::NetValue>> unpackBikeState(const PackedBike& packed, std::string* error);
// Whether `values`, read from `packed`, pack to the same bits again: a rotation whose
// three smaller components are not the smaller ones of a unit rotation does not.
bool isCanonical(const PackedBike& packed, const std::vector<net::NetValue>& values);

// The 24 bytes that travel: the inputs byte, the position (three little-endian floats),
// the motion, the distance to the finish (little-endian).
net::PackedState toBytes(const PackedBike& packed);
PackedBike fromBytes(const net::PackedState& bytes);

// The race bike's state as the room service carries it: values of the bike's shape pack
// into the 24 bytes; bytes read back only when every field is in range, the position
// finite and within 1e7, and the rotation in the one form the writer gives it.
class BikeStatePacker : public net::StatePacker {
 public:
  std::optional<net::PackedState> pack(const std::vector<net::NetValue>& values) const override;
  std::optional<std::vector<net::NetValue>> unpack(const net::PackedState& bytes,
                                                   std::string* why) const override;
};

}  // namespace stuntline::race
