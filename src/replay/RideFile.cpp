// The ride file's writer and reader (the layout is in Ride.hpp).
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "replay/RegularFile.hpp"
#include "replay/Ride.hpp"
#include "replay/SyncedFile.hpp"

namespace stuntline {
namespace {

// Turns a Ride into the bytes of a ride file and back, and moves those bytes to and from disk.
// Encoding appends to the one string a Writer holds; decoding moves a Reader through the bytes,
// which throws RideFileError where a field runs past the end. Nothing in the file tags its fields,
// so encodeRide and decodeRide, and likewise writeFrame and readFrame, must handle them in the
// same order. Frame lengths and reposition indices are stored as differences, so both sides carry
// the previous value along.
constexpr std::string_view kMagic = "SLRIDE";
constexpr std::size_t kMaxLevelName = 64;
// The most bytes a frame can take: a run of its own (its length, its frame length's change,
// the two flag bytes, a time scale and a lean) and a reposition step; and the header's most.
constexpr std::uintmax_t kLargestRunBytes = 3 + 5 + 2 + 8 + 4;
constexpr std::uintmax_t kLargestRepositionBytes = 3;
constexpr std::uintmax_t kLargestHeaderBytes =
    6 + 2 + 1 + kMaxLevelName + 10 + 8 + 8 + 8 + 4 + 3 + 1 + 5 + 5 + 8 + 3 + 3 + 3 + 4;
static_assert(kLongestRideFrames < (1u << 21), "a run's length and a reposition step fit 3 varint bytes");
// 216,000 frames at 22 + 3 bytes and a header of 146 come to 5,400,146 bytes, under the 8,388,608
// allowed. A field added to the header or to a run must be added to the sums above too, or this
// check no longer covers it.
static_assert(kLargestRideFile >=
                  kLargestHeaderBytes + kLongestRideFrames * (kLargestRunBytes + kLargestRepositionBytes),
              "the longest ride must fit the largest file read");
// The fewest bytes a run takes: its length, its frame length's change and the two flag bytes.
constexpr std::size_t kSmallestRunBytes = 4;

std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (const char c : bytes) {
    // Through unsigned char first: where char is signed, a byte of 0xff would widen to 0xffffffff
    // and flip the upper bits too, so the checksum would depend on the platform.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

class Writer {
 public:
  void bytes(std::string_view s) { out_ += s; }
  template <class T>
  void fixed(T value) {
    // Shifting, rather than copying memory, puts the lowest byte first whatever the machine's own
    // order.
    for (std::size_t i = 0; i < sizeof(T); ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xff);
  }
  void f64(double v) { fixed(std::bit_cast<std::uint64_t>(v)); }
  void f32(float v) { fixed(std::bit_cast<std::uint32_t>(v)); }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02. The loop body runs at least once, so 0 still takes a byte.
  void varint(std::uint64_t v) {
    do {
      const auto low = static_cast<unsigned char>(v & 0x7f);
      v >>= 7;
      out_ += static_cast<char>(v ? low | 0x80 : low);
    } while (v);
  }
  // Moves the sign to bit 0 so that small changes either way stay short. v >> 63 is all ones for a
  // negative number, so -1 becomes 1, while 2 becomes 4.
  void zigzag(std::int64_t v) {
    varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  Reader(std::string_view in, const std::string& name) : in_(in), name_(name) {}
  [[noreturn]] void fail(const std::string& what) const { throw RideFileError(name_ + ": " + what); }
  std::string_view take(std::size_t n, const char* what) {
    // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + n could for a huge
    // n.
    if (in_.size() - at_ < n) fail(std::string("damaged: the file ends inside the ") + what);
    const auto s = in_.substr(at_, n);
    at_ += n;
    return s;
  }
  template <class T>
  T fixed(const char* what) {
    const auto s = take(sizeof(T), what);
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v |= static_cast<T>(static_cast<unsigned char>(s[i])) << (8 * i);
    return v;
  }
  double f64(const char* what) { return std::bit_cast<double>(fixed<std::uint64_t>(what)); }
  float f32(const char* what) { return std::bit_cast<float>(fixed<std::uint32_t>(what)); }
  // The tenth byte is shifted by 63; a number that still continues after it is refused, so the
  // loop ends whatever the bytes are.
  std::uint64_t varint(const char* what) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const auto b = static_cast<unsigned char>(take(1, what)[0]);
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    fail(std::string("damaged: an overlong number in the ") + what);
  }
  std::int64_t zigzag(const char* what) {
    const std::uint64_t v = varint(what);
    // The second operand is 0 or all ones, which undoes the writer's mapping: 3 gives 1 ^ -1 = -2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  std::size_t at() const { return at_; }
  std::size_t left() const { return in_.size() - at_; }

 private:
  std::string_view in_;
  const std::string& name_;
  std::size_t at_ = 0;
};

bool levelNameOk(std::string_view s) {
  if (s.empty() || s.size() > kMaxLevelName) return false;
  for (const char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// previousUnits is the frame length of the run written before, 0 for the first.
void writeFrame(Writer& w, const RideFrame& f, std::uint32_t previousUnits) {
  w.zigzag(static_cast<std::int64_t>(f.units) - static_cast<std::int64_t>(previousUnits));
  const auto& b = f.sample.buttons;
  const unsigned a = (f.gate ? 1u : 0u) | (f.sample.tilt ? 2u : 0u) | (b.bLeft ? 4u : 0u) |
                     (b.bRight ? 8u : 0u) | (b.bAccelrate ? 16u : 0u) | (b.bBrake ? 32u : 0u) |
                     (b.joystickThrottle ? 64u : 0u) | (b.joystickBrake ? 128u : 0u);
  const auto& t = f.sample.tiltSample;
  // Both optional values are compared by their bits, so that playback gets the exact number: a
  // lean of -0.0 equals 0 but has a bit set, and is written out.
  const bool scaled = std::bit_cast<std::uint64_t>(f.timeScale) != std::bit_cast<std::uint64_t>(1.0);
  const bool leaning = std::bit_cast<std::uint32_t>(t.lean) != 0;
  const unsigned c =
      (t.touchRight ? 1u : 0u) | (t.touchLeft ? 2u : 0u) | (scaled ? 4u : 0u) | (leaning ? 8u : 0u);
  w.fixed(static_cast<std::uint8_t>(a));
  w.fixed(static_cast<std::uint8_t>(c));
  if (scaled) w.f64(f.timeScale);
  if (leaning) w.f32(t.lean);
}

RideFrame readFrame(Reader& r, std::uint32_t previousUnits) {
  RideFrame f;
  const std::int64_t units = static_cast<std::int64_t>(previousUnits) + r.zigzag("frames");
  if (units < 0 || units > 0xffffffffLL) r.fail("damaged: a frame length out of range");
  f.units = static_cast<std::uint32_t>(units);
  const auto a = r.fixed<std::uint8_t>("frames");
  const auto c = r.fixed<std::uint8_t>("frames");
  if (c & ~0x0fu) r.fail("damaged: unknown frame flags");
  f.gate = a & 1;
  f.sample.tilt = a & 2;
  auto& b = f.sample.buttons;
  b.bLeft = a & 4;
  b.bRight = a & 8;
  b.bAccelrate = a & 16;
  b.bBrake = a & 32;
  b.joystickThrottle = a & 64;
  b.joystickBrake = a & 128;
  auto& t = f.sample.tiltSample;
  t.touchRight = c & 1;
  t.touchLeft = c & 2;
  // With the flag unset the time scale keeps RideFrame's default of 1, the value the writer leaves
  // out.
  if (c & 4) {
    f.timeScale = r.f64("frames");
    if (!std::isfinite(f.timeScale) || f.timeScale < 0) r.fail("damaged: a time scale out of range");
  }
  if (c & 8) t.lean = r.f32("frames");
  return f;
}

}  // namespace

const char* rideEndName(RideEnd end) {
  switch (end) {
    case RideEnd::Win:
      return "win";
    case RideEnd::Loss:
      return "loss";
    case RideEnd::None:
      break;
  }
  return "none";
}

double Ride::seconds() const {
  std::uint64_t units = 0;
  // Whole units are added and divided once, so rounding does not build up: 100 + 100 + 101 units
  // at 4000 a second is 301 / 4000 = 0.07525 s.
  for (const auto& f : frames) units += f.units;
  return static_cast<double>(units) / unitsPerSecond;
}

std::string encodeRide(const Ride& ride) {
  Writer w;
  w.bytes(kMagic);
  w.fixed(kRideFormatVersion);
  w.varint(ride.level.size());
  w.bytes(ride.level);
  // A negative number cast to unsigned would fill ten varint bytes, so it is written as 0; coins
  // are treated the same way below.
  w.varint(static_cast<std::uint64_t>(ride.bike < 0 ? 0 : ride.bike));
  w.fixed(ride.seed);
  w.f64(ride.fixedStep);
  w.f64(ride.physicsCarry);
  w.f32(ride.lean);
  w.varint(ride.unitsPerSecond);
  w.fixed(static_cast<std::uint8_t>(ride.end));
  w.zigzag(ride.score);
  w.varint(static_cast<std::uint64_t>(ride.coins < 0 ? 0 : ride.coins));
  w.fixed(ride.finalHash);
  w.varint(ride.frames.size());
  w.varint(ride.repositions.size());
  std::uint32_t previous = 0;
  // Relies on ascending indices, as the steps are unsigned: 120 and 300 are written as 120 and
  // 180.
  for (const auto frame : ride.repositions) {
    w.varint(frame - previous);
    previous = frame;
  }
  // Runs of equal frames.
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first frame, length
  // Each frame is compared with the first of the current run. Lengths of 100, 100, 100 and 101
  // units, with time scale 1, no lean and all else equal, give two runs: 3 frames at +100 and 1 at
  // +1, nine bytes in all.
  for (std::size_t i = 0; i < ride.frames.size(); ++i) {
    if (!runs.empty() && ride.frames[runs.back().first] == ride.frames[i])
      ++runs.back().second;
    else
      runs.emplace_back(i, 1);
  }
  w.varint(runs.size());
  std::uint32_t units = 0;
  for (const auto& [first, length] : runs) {
    w.varint(length);
    writeFrame(w, ride.frames[first], units);
    units = ride.frames[first].units;
  }
  // Computed before its own four bytes are appended, so the checksum must stay the last field.
  w.fixed(fnv1a(w.out()));
  return std::move(w.out());
}

Ride decodeRide(std::string_view bytes, const std::string& name) {
  Reader r(bytes, name);
  // The order of these first checks decides the message: a foreign file, or a ride of another
  // version, is reported as such before the checksum could call it damaged.
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
    r.fail("not a ride file (it does not start with \"SLRIDE\")");
  r.take(kMagic.size(), "header");
  const auto version = r.fixed<std::uint16_t>("header");
  if (version != kRideFormatVersion)
    r.fail("a ride of format version " + std::to_string(version) + "; this game plays version " +
           std::to_string(kRideFormatVersion) + " only (record the ride again)");
  // at() is 8 here, so at least 12 bytes are needed; with fewer, the checksum would overlap the
  // magic and version that are skipped in body below.
  if (bytes.size() < r.at() + 4) r.fail("damaged: the file ends inside the header");
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  Reader tail(bytes.substr(bytes.size() - 4), name);
  if (tail.fixed<std::uint32_t>("checksum") != fnv1a(body))
    r.fail("damaged: its checksum does not match its contents");
  Reader in(body, name);
  in.take(kMagic.size() + 2, "header");

  Ride ride;
  const auto nameLength = in.varint("header");
  if (nameLength > kMaxLevelName)
    in.fail("damaged: a level name of " + std::to_string(nameLength) + " bytes");
  ride.level = std::string(in.take(static_cast<std::size_t>(nameLength), "header"));
  if (!levelNameOk(ride.level)) in.fail("damaged: the level name is not letters and digits");
  ride.bike = static_cast<int>(in.varint("header") & 0x7fffffff);
  ride.seed = in.fixed<std::uint64_t>("header");
  ride.fixedStep = in.f64("header");
  ride.physicsCarry = in.f64("header");
  ride.lean = in.f32("header");
  if (!std::isfinite(ride.fixedStep) || ride.fixedStep < 1e-4 || ride.fixedStep > 1)
    in.fail("damaged: a fixed step out of range");
  if (!std::isfinite(ride.physicsCarry) || ride.physicsCarry < 0 || ride.physicsCarry > ride.fixedStep)
    in.fail("damaged: a physics carry out of range");
  const auto ups = in.varint("header");
  if (ups == 0 || ups > 1'000'000) in.fail("damaged: a time unit out of range");
  ride.unitsPerSecond = static_cast<std::uint32_t>(ups);
  const auto end = in.fixed<std::uint8_t>("header");
  if (end > 2) in.fail("damaged: an unknown end");
  ride.end = static_cast<RideEnd>(end);
  const auto score = in.zigzag("header");
  const auto coins = in.varint("header");
  if (score < -1'000'000'000 || score > 1'000'000'000 || coins > 1'000'000'000)
    in.fail("damaged: a score out of range");
  ride.score = static_cast<int>(score);
  ride.coins = static_cast<int>(coins);
  ride.finalHash = in.fixed<std::uint64_t>("header");
  const auto frameCount = in.varint("header");
  if (frameCount > kLongestRideFrames)
    in.fail(std::to_string(frameCount) + " frames, more than the longest ride (" +
            std::to_string(kLongestRideFrames) + " frames, an hour at 60 frames a second)");

  const auto repositions = in.varint("repositions");
  // An index takes at least one byte, so a count above the bytes left is refused before the loop
  // starts.
  if (repositions > frameCount || repositions > in.left())
    in.fail("damaged: more repositions than frames or bytes");
  std::uint64_t frame = 0;
  for (std::uint64_t i = 0; i < repositions; ++i) {
    frame += in.varint("repositions");
    // Only the first step may be 0, since frame 0 can itself be a reposition; a later 0 would
    // repeat an index.
    if (frame >= frameCount || (i > 0 && frame == ride.repositions.back()))
      in.fail("damaged: a reposition outside the frames");
    ride.repositions.push_back(static_cast<std::uint32_t>(frame));
  }

  const auto runs = in.varint("frames");
  if (runs > frameCount || runs > in.left() / kSmallestRunBytes)
    in.fail("damaged: more runs than frames, or than its bytes can hold");
  // frameCount is capped by now, so a damaged count cannot ask for more memory than the longest
  // ride needs.
  ride.frames.reserve(static_cast<std::size_t>(frameCount));
  std::uint32_t units = 0;
  for (std::uint64_t i = 0; i < runs; ++i) {
    const auto length = in.varint("frames");
    // Compared with the room left before inserting, so a few bytes cannot expand into more frames
    // than the header announced. An empty run is refused as well, as encodeRide makes none.
    if (length == 0 || length > frameCount - ride.frames.size())
      in.fail("damaged: the runs exceed the frames");
    const RideFrame f = readFrame(in, units);
    units = f.units;
    ride.frames.insert(ride.frames.end(), static_cast<std::size_t>(length), f);
  }
  if (ride.frames.size() != frameCount) in.fail("damaged: the runs fall short of the frames");
  if (in.at() != body.size()) in.fail("damaged: bytes after the frames");
  return ride;
}

Ride readRide(const std::filesystem::path& file) {
  const RegularFileBytes in = readRegularFile(file, kLargestRideFile);
  if (!in.read()) throw RideFileError(file.string() + ": " + in.refusal);
  return decodeRide(in.bytes, file.string());
}

void writeRide(const std::filesystem::path& file, const Ride& ride) {
  // Checked before the disk is touched, so an older file at this path stays as it is.
  if (ride.frames.size() > kLongestRideFrames)
    throw RideFileError(file.string() + ": not written: its " + std::to_string(ride.frames.size()) +
                        " frames are more than the longest ride read back");
  namespace fs = std::filesystem;
  // concat adds to the whole name, giving "x.ride.tmp" in the same folder, so the rename does not
  // cross file systems.
  const fs::path temp = fs::path(file).concat(".tmp");
  try {
    if (file.has_parent_path()) synced::makeFolders(file.parent_path());
    synced::writeFile(temp, encodeRide(ride));
    synced::replace(temp, file);
  } catch (const std::system_error& e) {
    // A failure to remove the temporary file is ignored, so that the error reported is the one
    // that stopped the write.
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw RideFileError(file.string() + ": cannot be written (" + e.what() + ")");
  }
}

}  // namespace stuntline
