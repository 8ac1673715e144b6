// A recorded ride: everything one run of a level depends on, so that playing it again
// gives the same run bit for bit (the same poses every frame, the same score, the same
// end), in a window as headless.
//
// What a ride holds: the level's scene name, the garage bike, the random seed the run
// was given, the fixed physics step, the physics time carried into the first frame, the
// lean tuning, and per frame: the frame's real length, the time scale, the play gate as
// the frame began and the rider reading the bike acted on (RiderSample: the scheme, the
// four on-screen buttons and two controller buttons, or the tilt lean and the screen
// halves touched). Besides the frames, the frames at whose start the bike was put back at
// a checkpoint, and how the ride ended: the end ("win", "loss", "none"), the score, the
// coins and a hash of the final state (RideHash.hpp).
//
// The file (".ride"), little-endian; "varint" is an unsigned LEB128 number and "zigzag"
// a signed one mapped onto it (0, -1, 1, -2 ... as 0, 1, 2, 3 ...):
//
//   magic        6 bytes  "SLRIDE"
//   version      u16      kRideFormatVersion; a file of another version is refused
//   level        varint length + that many bytes ("Level" + number)
//   bike         varint   the garage bike chosen
//   seed         u64      the random source's seed at the first frame
//   fixedStep    f64      seconds
//   carry        f64      physics time carried into the first frame
//   lean         f32      the lean tuning slider
//   unitsPerSec  varint   frame lengths are whole units of 1 / unitsPerSec seconds
//   end          u8       0 none, 1 win, 2 loss
//   score        zigzag
//   coins        varint
//   finalHash    u64
//   frameCount   varint
//   repositions  varint count, then each frame index as a varint step from the one before
//   runs         varint count, then per run of equal frames:
//                  varint   how many frames
//                  zigzag   frame length in units, less the previous run's (0 at first)
//                  u8       bit 0 gate, 1 tilt scheme, 2 left, 3 right, 4 throttle,
//                           5 brake, 6 controller throttle, 7 controller brake
//                  u8       bit 0 touch right, 1 touch left, 2 a time scale follows (f64;
//                           else 1), 3 a tilt lean follows (f32; else 0); others are 0
//   checksum     u32      FNV-1a of every byte before it
//
// The runs must add up to frameCount, which is at most kLongestRideFrames; a file is at most
// kLargestRideFile bytes, and only a regular file is read. A minute headless is a few hundred
// bytes; a minute in a window (its frame lengths taken in 1/10 of the target frame time,
// 2.5 ms in a level, which jitter from frame to frame) about 4 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bike/RiderInput.hpp"

namespace stuntline {

inline constexpr std::uint16_t kRideFormatVersion = 1;
inline constexpr const char* kRideExtension = ".ride";
// The longest ride kept or read: an hour at 60 frames a second, the fastest target frame rate
// the game runs at (a level runs at 40: an hour and a half of riding there). A level takes
// minutes; a ride of an hour is a game left running. Its frames take some 9 MB in memory.
inline constexpr std::size_t kLongestRideFrames = 60 * 60 * 60;
// The largest ride file read, above what the longest ride can take (RideFile.cpp checks it),
// so no ride the game writes is refused for its size.
inline constexpr std::uintmax_t kLargestRideFile = std::uintmax_t{8} << 20;

enum class RideEnd : std::uint8_t { None = 0, Win = 1, Loss = 2 };
// "none", "win", "loss".
const char* rideEndName(RideEnd end);

struct RideFrame {
  std::uint32_t units = 0;  // the frame's real length in units
  double timeScale = 1;
  bool gate = false;  // the play gate as the frame began
  rider::RiderSample sample;
  bool operator==(const RideFrame&) const = default;
};

struct Ride {
  std::string level;
  int bike = 0;
  std::uint64_t seed = 0;
  double fixedStep = 0.01;
  double physicsCarry = 0;
  float lean = 0;
  std::uint32_t unitsPerSecond = 4000;
  std::vector<RideFrame> frames;
  std::vector<std::uint32_t> repositions;  // ascending frame indices
  RideEnd end = RideEnd::None;
  int score = 0;
  int coins = 0;
  std::uint64_t finalHash = 0;

  // The frame's real length in seconds: its units over unitsPerSecond.
  double frameSeconds(const RideFrame& f) const { return f.units / static_cast<double>(unitsPerSecond); }
  // Real seconds the ride lasts.
  double seconds() const;
};

// A file that is not a ride this game can play; what() names the file and the fault.
class RideFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string encodeRide(const Ride& ride);
// `name` (the file) heads every message.
Ride decodeRide(std::string_view bytes, const std::string& name);
// Reads only a regular file (a folder, named pipe or device is refused without waiting on
// it) of at most kLargestRideFile bytes. Throws RideFileError naming the file and the fault.
Ride readRide(const std::filesystem::path& file);
// Writes beside the file first, flushed to the disk, and renames it into place, so a kill
// or a power cut leaves the old file (or none), never a broken one. Throws RideFileError,
// saying why, when it cannot, or when the ride is longer than kLongestRideFrames (it could
// not be read back).
void writeRide(const std::filesystem::path& file, const Ride& ride);

}  // namespace stuntline
