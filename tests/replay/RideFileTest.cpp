// The ride file: a ride reads back as itself, and a file that is damaged, of another
// format version or no ride at all is refused with a message naming the file. The best
// runs beside the stored preferences: a better win replaces the kept one, a worse one
// or a loss does not. Whatever else stands where a ride is read (a folder, a named pipe, a
// device, a file too large, a ride declaring more frames than the longest) is refused at
// once, naming the file, and left where it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "replay/BestRides.hpp"
#include "replay/Ride.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

Ride sampleRide(int score = 1200) {
  Ride r;
  r.level = "Level1";
  r.bike = 2;
  r.seed = 77;
  r.physicsCarry = 0.004;
  r.lean = 1.5f;
  r.end = RideEnd::Win;
  r.score = score;
  r.coins = 9;
  r.finalHash = 0x1234abcd5678ef90ull;
  RideFrame f;
  f.units = 100;
  r.frames.assign(40, f);
  f.gate = true;
  f.sample.buttons.bAccelrate = true;
  r.frames.insert(r.frames.end(), 30, f);
  f.units = 97;  // a window's frame
  f.timeScale = 1e-06;
  f.sample.tilt = true;
  f.sample.tiltSample = {-0.4f, true, false};
  r.frames.push_back(f);
  r.repositions = {45, 60};
  return r;
}

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("stuntline-rides-" + std::to_string(::getpid()));
  Folder() { fs::remove_all(dir); }
  ~Folder() { fs::remove_all(dir); }
};

std::string varint(std::uint64_t v) {
  std::string out;
  do {
    const auto low = static_cast<char>(v & 0x7f);
    v >>= 7;
    out += v ? static_cast<char>(low | 0x80) : low;
  } while (v);
  return out;
}

// A well-formed ride file whose single run declares `frames` frames, under a valid checksum:
// a few dozen bytes that would unpack into as many frames as they ask for.
std::string rideDeclaring(std::uint64_t frames) {
  Ride r = sampleRide();
  r.repositions.clear();
  r.frames.clear();
  std::string none = encodeRide(r);
  r.frames.resize(1);
  const std::string one = encodeRide(r);
  // Without frames the contents end in three zero counts (frames, repositions, runs); with
  // one frame, in "1 frame, no repositions, 1 run of 1" and that frame's bytes.
  const std::string header = none.substr(0, none.size() - 4 - 3);
  const std::string frame = one.substr(header.size() + 4, one.size() - 4 - header.size() - 4);
  std::string bytes = header + varint(frames) + '\0' + '\1' + varint(frames) + frame;
  std::uint32_t h = 2166136261u;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((h >> (8 * i)) & 0xff);
  return bytes;
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(RideFile, ARideReadsBackAsItselfInFewBytes) {
  const Ride r = sampleRide();
  const std::string bytes = encodeRide(r);
  EXPECT_LT(bytes.size(), 120u);  // 71 frames in three runs
  const Ride back = decodeRide(bytes, "probe.ride");
  EXPECT_EQ(back.level, r.level);
  EXPECT_EQ(back.frames, r.frames);
  EXPECT_EQ(back.repositions, r.repositions);
  EXPECT_EQ(back.seed, r.seed);
  EXPECT_EQ(back.physicsCarry, r.physicsCarry);
  EXPECT_EQ(back.score, r.score);
  EXPECT_EQ(back.finalHash, r.finalHash);
  EXPECT_EQ(encodeRide(back), bytes);
}

TEST(RideFile, BadFilesAreRefusedNamingTheFileAndTheFault) {
  const std::string good = encodeRide(sampleRide());
  std::string flipped = good;
  flipped[30] ^= 0x20;
  std::string otherVersion = good;
  otherVersion[6] = 9;
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"a byte changed", flipped, "damaged: its checksum does not match"},
      {"cut short", good.substr(0, good.size() / 2), "damaged"},
      {"another version", otherVersion, "format version 9; this game plays version 1"},
      {"no ride at all", "{ \"not\": \"a ride\" }", "not a ride file"},
      {"empty", "", "not a ride file"},
  };
  for (const auto& c : cases) {
    try {
      decodeRide(c.bytes, "rides/Level1.ride");
      ADD_FAILURE() << c.what << ": was read";
    } catch (const RideFileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("rides/Level1.ride: ", 0), 0u) << c.what << ": " << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    }
  }
}

TEST(RideFile, AMissingFileIsNamed) {
  try {
    readRide("/nonexistent/Level1.ride");
    FAIL();
  } catch (const RideFileError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/Level1.ride: cannot be read"), std::string::npos);
  }
}

TEST(RideFile, ARideOfTheLongestLengthIsReadAndOneFrameMoreIsNot) {
  const Ride longest = decodeRide(rideDeclaring(kLongestRideFrames), "longest.ride");
  EXPECT_EQ(longest.frames.size(), kLongestRideFrames);
  EXPECT_THROW(decodeRide(rideDeclaring(kLongestRideFrames + 1), "longer.ride"), RideFileError);
}

TEST(RideFile, OddFilesAreRefusedAtOnceNamingTheFile) {
  const Folder f;
  fs::create_directories(f.dir);
  const fs::path folder = f.dir / "folder.ride";
  fs::create_directory(folder);
  const fs::path pipe = f.dir / "pipe.ride";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path zero = f.dir / "zero.ride";
  fs::create_symlink("/dev/zero", zero);
  const fs::path huge = f.dir / "huge.ride";
  writeFile(huge, rideDeclaring(50'000'000));
  const fs::path longer = f.dir / "longer.ride";
  writeFile(longer, rideDeclaring(kLongestRideFrames + 1));
  const fs::path large = f.dir / "large.ride";
  writeFile(large, encodeRide(sampleRide()));
  fs::resize_file(large, kLargestRideFile + 1);
  const std::string good = encodeRide(sampleRide());
  const fs::path cut = f.dir / "cut.ride";
  writeFile(cut, good.substr(0, good.size() - 9));
  const fs::path empty = f.dir / "empty.ride";
  writeFile(empty, "");
  const fs::path magic = f.dir / "magic.ride";
  writeFile(magic, "SLRIDX" + good.substr(6));

  const struct {
    fs::path file;
    const char* says;
  } cases[] = {
      {folder, "a folder, not a regular file"},
      {pipe, "a named pipe, not a regular file"},
      {"/dev/zero", "a character device, not a regular file"},
      {zero, "a character device, not a regular file"},
      {huge, "50000000 frames, more than the longest ride (216000 frames"},
      {longer, "216001 frames, more than the longest ride"},
      {large, "too large (8388609 bytes; at most 8388608 are read)"},
      {cut, "damaged: its checksum does not match"},
      {empty, "not a ride file"},
      {magic, "not a ride file (it does not start with \"SLRIDE\")"},
  };
  for (const auto& c : cases) {
    try {
      readRide(c.file);
      ADD_FAILURE() << c.file << ": was read";
    } catch (const RideFileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(c.file.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.file << ": not refused as a ride file: " << e.what();
    }
  }
  // Nothing refused is taken away.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_TRUE(fs::is_symlink(zero));
  EXPECT_EQ(fs::file_size(huge), rideDeclaring(50'000'000).size());
}

TEST(RideFile, ARideTooLongToReadBackIsNotWritten) {
  const Folder f;
  Ride r = sampleRide();
  r.frames.resize(kLongestRideFrames + 1);
  const fs::path file = f.dir / "long.ride";
  try {
    writeRide(file, r);
    ADD_FAILURE() << "written";
  } catch (const RideFileError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string() + ": not written: its 216001 frames"),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(fs::exists(file));
}

TEST(BestRides, ABetterWinReplacesTheKeptRunAndAWorseOneDoesNot) {
  const Folder f;
  const BestRides best(f.dir / "rides");
  EXPECT_FALSE(best.load("Level1"));
  EXPECT_TRUE(best.bank(sampleRide(1200)));
  EXPECT_EQ(best.load("Level1")->score, 1200);
  EXPECT_FALSE(best.bank(sampleRide(900)));
  EXPECT_FALSE(best.bank(sampleRide(1200)));
  Ride loss = sampleRide(5000);
  loss.end = RideEnd::Loss;
  EXPECT_FALSE(best.bank(loss));
  EXPECT_EQ(best.load("Level1")->score, 1200);
  EXPECT_TRUE(best.bank(sampleRide(1500)));
  EXPECT_EQ(best.load("Level1")->score, 1500);
  // Written through a temporary file that is renamed into place: none is left over.
  EXPECT_FALSE(fs::exists(best.fileOf("Level1").concat(".tmp")));
}

TEST(BestRides, ADamagedBestRunIsReportedAndReplacedByTheNextWin) {
  const Folder f;
  const BestRides best(f.dir / "rides");
  fs::create_directories(best.folder());
  std::ofstream(best.fileOf("Level1")) << "SLRIDE broken";
  EXPECT_THROW(best.load("Level1"), RideFileError);
  EXPECT_TRUE(best.bank(sampleRide(300)));
  EXPECT_EQ(best.load("Level1")->score, 300);
}

TEST(BestRides, AFolderOrNamedPipeInARidesPlaceIsRefusedAndLeftThere) {
  const Folder f;
  const BestRides best(f.dir / "rides");
  fs::create_directories(best.fileOf("Level1"));
  ASSERT_EQ(::mkfifo(best.fileOf("Level2").c_str(), 0600), 0);
  for (const char* level : {"Level1", "Level2"}) {
    try {
      best.load(level);
      ADD_FAILURE() << level << ": loaded";
    } catch (const RideFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(best.fileOf(level).string() + ": a ", 0), 0u) << e.what();
    }
  }
  EXPECT_TRUE(fs::is_directory(best.fileOf("Level1")));
  EXPECT_TRUE(fs::is_fifo(best.fileOf("Level2")));
}

}  // namespace
}  // namespace stuntline
