// The ride file: a ride reads back as itself, and a file that is damaged, of another
// format version or no ride at all is refused with a message naming the file. The best
// runs beside the stored preferences: a better win replaces the kept one, a worse one
// or a loss does not.
#include <gtest/gtest.h>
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

}  // namespace
}  // namespace stuntline
