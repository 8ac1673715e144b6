// The race bike's compact state (see BikeStateFormat.hpp): quantising, bit packing, the
// bytes that travel and the checks of bytes that arrive.
#include "multiplayer/BikeStateFormat.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/net/ByteCodec.hpp"

namespace stuntline::race {

using net::NetValue;

namespace {

using L = BikeStateLayout;

// Bit positions in the packed motion field (little-endian: byte k holds bits 8k..8k+7).
constexpr int kRotationBits = 10, kVelocityBits = 11, kTiltBits = 9;
constexpr int kVelocityAt = 3 * kRotationBits, kTiltAt = kVelocityAt + 3 * kVelocityBits;
// 3 * 10 + 3 * 11 + 9 = 72 bits fill the nine bytes exactly; changing a width without the byte
// count stops the build here.
static_assert(kTiltAt + kTiltBits == 8 * static_cast<int>(L::kMotionBytes));

// A signed value in [-range, range] on `steps` steps either side of zero, as an unsigned
// code 0..2 * steps with zero exact.
std::uint32_t quantise(float v, float range, int steps) {
  // NaN would pass through the clamp and leave lround without a defined result. Infinities also
  // become zero here rather than the end of the range.
  if (!std::isfinite(v)) v = 0;
  // For example, 50 in a range of 100 on 1023 steps gives 511.5, rounded to 512, and the code
  // 1535; restore turns that into about 50.05.
  const long q = std::lround(std::clamp(v / range, -1.f, 1.f) * static_cast<float>(steps));
  return static_cast<std::uint32_t>(std::clamp<long>(q, -steps, steps) + steps);
}
// The inverse of quantise, exact only at the steps. It does not check the code, so the reader must
// first refuse one above 2 * steps.
float restore(std::uint32_t code, float range, int steps) {
  return static_cast<float>(static_cast<int>(code) - steps) / static_cast<float>(steps) * range;
}

// Half the codes minus one lie on either side of zero, which leaves the highest bit pattern
// unused: 10 bits can hold 1023, but the writer stops at 1022.
constexpr int kRotationSteps = (1 << (kRotationBits - 1)) - 1;  // 511
constexpr int kVelocitySteps = (1 << (kVelocityBits - 1)) - 1;  // 1023
constexpr int kTiltSteps = (1 << (kTiltBits - 1)) - 1;          // 255
// The components other than the largest of a unit quaternion lie within ±1/√2.
const float kSmallest = 1.f / std::sqrt(2.f);

// Writes the lowest bit first and may cross bytes: the first velocity component takes bits 30..40,
// in bytes 3 to 5. It only sets bits, so the array must start zeroed and each field may be written
// once.
void put(std::array<std::uint8_t, L::kMotionBytes>& bits, int at, int width, std::uint32_t v) {
  for (int i = 0; i < width; ++i)
    if (v & (1u << i))
      bits[static_cast<std::size_t>((at + i) / 8)] |= static_cast<std::uint8_t>(1u << ((at + i) % 8));
}
// Reads a field in the bit order put uses; the position and width must match those of the write.
std::uint32_t get(const std::array<std::uint8_t, L::kMotionBytes>& bits, int at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i)
    if (bits[static_cast<std::size_t>((at + i) / 8)] & (1u << ((at + i) % 8))) v |= 1u << i;
  return v;
}

// The index must lie within the vector, since only the type is checked here; a value that is not a
// float reads as zero.
float floatAt(const std::vector<NetValue>& values, std::size_t i) {
  const float* f = std::get_if<float>(&values[i]);
  return f ? *f : 0.f;
}

}  // namespace

// Size comes first, then the type of each value. Numbers are not judged here: a NaN position still
// has the right shape.
bool isBikeState(const std::vector<NetValue>& values) {
  if (values.size() != L::kValues) return false;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (i < L::kInputs ? !std::holds_alternative<bool>(values[i]) : !std::holds_alternative<float>(values[i]))
      return false;
  return true;
}

namespace {

// Builds the one form a state may take on the wire, which isCanonical later compares against.
// Values of the wrong shape give a default PackedBike, not an error, so callers that must tell the
// two apart check the shape first.
PackedBike packOnce(const std::vector<NetValue>& values) {
  PackedBike out;
  if (!isBikeState(values)) return out;
  for (std::size_t i = 0; i < L::kInputs; ++i)
    if (std::get<bool>(values[i])) out.inputs |= static_cast<std::uint8_t>(1u << i);
  for (std::size_t i = 0; i < 3; ++i) out.position[i] = floatAt(values, L::kInputs + i);

  // Rotation: unit length, the largest component made positive (q and -q turn alike)
  // and left out.
  std::array<float, 4> q{};
  // The rotation follows the six inputs and three position values, at indices 9 to 12. One with no
  // usable length becomes 0, 0, 0, 1, as dividing by its norm would spread NaN or infinity.
  for (std::size_t i = 0; i < 4; ++i) q[i] = floatAt(values, L::kInputs + 3 + i);
  const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!std::isfinite(norm) || norm < 1e-6f)
    q = {0, 0, 0, 1};
  else
    for (auto& c : q) c /= norm;
  // The strict comparison lets the lowest index win a tie.
  std::size_t largest = 0;
  for (std::size_t i = 1; i < 4; ++i)
    if (std::fabs(q[i]) > std::fabs(q[largest])) largest = i;
  if (q[largest] < 0)
    for (auto& c : q) c = -c;
  // The index 0..3 goes into bits 6 and 7, above the six input flags.
  out.inputs |= static_cast<std::uint8_t>(largest << L::kInputs);
  std::array<std::uint32_t, 3> codes{};
  for (std::size_t i = 0, k = 0; i < 4; ++i)
    if (i != largest) codes[k++] = quantise(q[i], kSmallest, kRotationSteps);
  // The reader rebuilds the left-out component and takes the largest of the four; it
  // must come out larger than the others by a step, or the rotation would read back in
  // another form. Where two were about as large, the other one is moved a step towards
  // zero until it does.
  const float step = kSmallest / static_cast<float>(kRotationSteps);
  // With two components at 0.7071, the stored one has code 1022 and the rebuilt one is no larger.
  // One step down to 1021 gives about 0.7057 against a rebuilt 0.7085, which is enough. The loop
  // ends because each pass shrinks the largest stored component, so the sum falls and the rebuilt
  // one grows.
  for (;;) {
    float sum = 0, big = 0;
    std::size_t bigAt = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const float v = restore(codes[k], kSmallest, kRotationSteps);
      sum += v * v;
      if (std::fabs(v) > big) big = std::fabs(v), bigAt = k;
    }
    if (std::sqrt(std::max(0.f, 1.f - sum)) >= big + step) break;
    // Codes above 511 stand for positive values and go down; the others go up. Adding -1u wraps
    // around and so subtracts one.
    codes[bigAt] += codes[bigAt] > static_cast<std::uint32_t>(kRotationSteps) ? -1u : 1u;
  }
  for (std::size_t k = 0; k < 3; ++k)
    put(out.motion, static_cast<int>(k) * kRotationBits, kRotationBits, codes[k]);
  for (std::size_t i = 0; i < 3; ++i)
    put(out.motion, kVelocityAt + static_cast<int>(i) * kVelocityBits, kVelocityBits,
        quantise(floatAt(values, L::kInputs + 7 + i), L::kMaxSpeed, kVelocitySteps));
  put(out.motion, kTiltAt, kTiltBits, quantise(floatAt(values, L::kValues - 2), L::kMaxTilt, kTiltSteps));
  // A negative or broken distance is one not measured; a longer one than travels is clamped.
  const float toFinish = floatAt(values, L::kValues - 1);
  // When this test fails, toFinish keeps its default, the unknown code. A measured distance stops
  // at code 65534, one below it; 12.34 m becomes 123 and reads back as 12.3 m.
  if (std::isfinite(toFinish) && toFinish >= 0)
    out.toFinish =
        static_cast<std::uint16_t>(std::lround(std::min(toFinish, L::kMaxToFinish) / L::kToFinishStep));
  return out;
}

// Positions are compared as bytes, so a NaN matches the same NaN, while 0 and -0 count as
// different.
bool same(const PackedBike& a, const PackedBike& b) {
  return a.inputs == b.inputs && a.motion == b.motion && a.toFinish == b.toFinish &&
         std::memcmp(a.position.data(), b.position.data(), sizeof a.position) == 0;
}

}  // namespace

PackedBike packBikeState(const std::vector<NetValue>& values) { return packOnce(values); }

// Repacking is the whole test: restored velocity, tilt and distance fall on their own steps again,
// so a difference points to the rotation.
bool isCanonical(const PackedBike& packed, const std::vector<NetValue>& values) {
  return same(packOnce(values), packed);
}

// Rebuilds the eighteen values in the order isBikeState expects. Only the quantised codes are
// checked here; the position is passed on as it is, and BikeStatePacker::unpack tests it
// beforehand.
std::optional<std::vector<NetValue>> unpackBikeState(const PackedBike& packed, std::string* error) {
  auto fail = [&](const std::string& what, std::uint32_t code,
                  int steps) -> std::optional<std::vector<NetValue>> {
    if (error)
      *error = what + " code " + std::to_string(code) + " is outside 0.." + std::to_string(2 * steps);
    return std::nullopt;
  };
  std::vector<NetValue> v;
  v.reserve(L::kValues);
  for (std::size_t i = 0; i < L::kInputs; ++i) v.emplace_back((packed.inputs & (1u << i)) != 0);
  for (float p : packed.position) v.emplace_back(p);

  // Shifting the byte right by six leaves 0..3, so the result is a valid index into q.
  const std::size_t largest = packed.inputs >> L::kInputs;
  std::array<float, 4> q{};
  float sum = 0;
  int at = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const std::uint32_t code = get(packed.motion, at, kRotationBits);
    // The unused pattern 1023 is refused here, because restore would turn it into a value just
    // past the range.
    if (code > 2 * kRotationSteps) return fail("rotation", code, kRotationSteps);
    q[i] = restore(code, kSmallest, kRotationSteps);
    sum += q[i] * q[i];
    at += kRotationBits;
  }
  // Three components at the limit sum to 1.5; the max then gives zero instead of the root of a
  // negative number. Such a rotation is not of unit length and fails isCanonical afterwards.
  q[largest] = std::sqrt(std::max(0.f, 1.f - sum));
  for (float c : q) v.emplace_back(c);
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t code = get(packed.motion, kVelocityAt + i * kVelocityBits, kVelocityBits);
    if (code > 2 * kVelocitySteps) return fail("velocity", code, kVelocitySteps);
    v.emplace_back(restore(code, L::kMaxSpeed, kVelocitySteps));
  }
  const std::uint32_t tilt = get(packed.motion, kTiltAt, kTiltBits);
  if (tilt > 2 * kTiltSteps) return fail("tilt", tilt, kTiltSteps);
  v.emplace_back(restore(tilt, L::kMaxTilt, kTiltSteps));
  // The unknown code must be tested before scaling, or it would read as a distance of 6553.5 m.
  v.emplace_back(packed.toFinish == L::kToFinishUnknown
                     ? L::kNotMeasured
                     : static_cast<float>(packed.toFinish) * L::kToFinishStep);
  return v;
}

// The order and widths here are the wire layout, 1 + 12 + 9 + 2 = 24 bytes, and fromBytes must
// read them in the same order.
net::PackedState toBytes(const PackedBike& packed) {
  net::ByteWriter w;
  w.u8(packed.inputs);
  for (float f : packed.position) w.f32(f);
  for (std::uint8_t b : packed.motion) w.u8(b);
  w.u16(packed.toFinish);
  net::PackedState out{};
  std::copy(w.bytes().begin(), w.bytes().end(), out.begin());
  return out;
}

// Takes the fields as they come, without range checks; unpack does those on the result.
PackedBike fromBytes(const net::PackedState& bytes) {
  net::ByteReader r(bytes);
  PackedBike p;
  p.inputs = r.u8("bike inputs");
  for (float& f : p.position) f = r.f32("position");
  for (std::uint8_t& b : p.motion) b = r.u8("bike motion");
  p.toFinish = r.u16("bike distance to the finish");
  return p;
}

namespace {

// Where the fields start in the 24 bytes, for the messages of a refusal.
constexpr std::size_t kPositionAt = 1, kMotionAt = kPositionAt + 3 * 4;
// The motion starts at byte 13, and 13 + 9 + 2 must equal the size of the packed state, which
// toBytes relies on for its copy.
static_assert(kMotionAt + L::kMotionBytes + 2 == net::WireLimits::kPackedStateBytes);
constexpr float kMaxPosition = 1e7f;

}  // namespace

// The shape is tested first because packBikeState would turn other values into an ordinary-looking
// default state.
std::optional<net::PackedState> BikeStatePacker::pack(const std::vector<NetValue>& values) const {
  if (!isBikeState(values)) return std::nullopt;
  return toBytes(packBikeState(values));
}

// Checks run from position to code ranges to the canonical form; the last needs the values the
// second produces. The first failure sets the message and ends the read.
std::optional<std::vector<NetValue>> BikeStatePacker::unpack(const net::PackedState& bytes,
                                                             std::string* why) const {
  auto fail = [&](const std::string& what) -> std::optional<std::vector<NetValue>> {
    if (why) *why = what;
    return std::nullopt;
  };
  const PackedBike p = fromBytes(bytes);
  // The finite test is needed beside the limit, since a comparison with NaN is false and would let
  // it through.
  for (std::size_t i = 0; i < 3; ++i)
    if (!std::isfinite(p.position[i]) || std::fabs(p.position[i]) > kMaxPosition)
      return fail("position at byte " + std::to_string(kPositionAt + 4 * i) +
                  " of the bike state is out of range " + "(not finite or past " +
                  std::to_string(static_cast<long>(kMaxPosition)) + ")");
  std::string error;
  auto v = unpackBikeState(p, &error);
  if (!v) return fail("bike motion at byte " + std::to_string(kMotionAt) + " of the bike state: " + error);
  // Refuses, for example, an index that names a component smaller than one of the three stored. A
  // pose therefore has a single accepted rotation encoding.
  if (!isCanonical(p, *v))
    return fail("bike motion at byte " + std::to_string(kMotionAt) +
                " of the bike state: the rotation is not the three smaller components of a unit rotation");
  return v;
}

}  // namespace stuntline::race
