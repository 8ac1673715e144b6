// A best run banked with its win: written beside the kept run and flushed, named in the
// stored preferences by the hash of its bytes, then put in place; what a stopped game
// left between those steps is settled at the next start (put in place when the stored
// preferences name it, removed when they do not, left alone while another game holds it).
// And a ride that cannot be written says why.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "replay/BestRides.hpp"
#include "replay/Ride.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

Ride wonRide(int score) {
  Ride r;
  r.level = "Level1";
  r.end = RideEnd::Win;
  r.score = score;
  r.coins = 3;
  r.finalHash = 0xfeedull + static_cast<std::uint64_t>(score);
  RideFrame f;
  f.units = 100;
  f.gate = true;
  f.sample.buttons.bAccelrate = true;
  r.frames.assign(25, f);
  return r;
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BestRun : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }
  // The staged files left in the folder.
  std::vector<fs::path> staged() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(best.folder(), ec))
      if (e.path().filename().string().find(".banking-") != std::string::npos) out.push_back(e.path());
    return out;
  }
  fs::path dir = fs::temp_directory_path() / ("stuntline-best-run-" + std::to_string(::getpid()));
  BestRides best{dir / "rides"};
  MemoryPreferenceStore prefs;
};

TEST_F(BestRun, AStagedRunWaitsBesideTheKeptOneUntilItsWinIsStored) {
  ASSERT_TRUE(best.bank(wonRide(100)));
  EXPECT_FALSE(best.stage(wonRide(100))) << "no better than the kept run";
  auto s = best.stage(wonRide(200));
  ASSERT_TRUE(s);
  EXPECT_EQ(best.load("Level1")->score, 100) << "the kept run stays until the win is stored";
  ASSERT_EQ(staged().size(), 1u);
  EXPECT_EQ(decodeRide(bytesOf(s->file()), "staged").score, 200);
  s->record(prefs);
  EXPECT_EQ(prefs.getString("BestRide1"), BestRides::identityOf(bytesOf(s->file())));
  EXPECT_EQ(s->inPlace(), "");
  EXPECT_TRUE(s->placed());
  EXPECT_EQ(best.load("Level1")->score, 200);
  EXPECT_TRUE(staged().empty());
  EXPECT_EQ(BestRides::identityOf(bytesOf(best.fileOf("Level1"))), prefs.getString("BestRide1"));
  EXPECT_EQ(BestRides::keyOf("Level12"), "BestRide12");
}

// A won ride longer than a ride file may hold is never staged: it could not be read back
// as the ghost, and it would push out a kept run that can.
TEST_F(BestRun, ARideTooLongToReadBackIsNotStaged) {
  Ride tooLong = wonRide(900);
  tooLong.frames.resize(kLongestRideFrames + 1, tooLong.frames.front());
  EXPECT_FALSE(best.stage(tooLong));
  EXPECT_TRUE(staged().empty());
  tooLong.frames.resize(kLongestRideFrames);
  EXPECT_TRUE(best.stage(tooLong));
}

// A game stopped after the win's transaction: its run is put in place at the next start.
// Stopped before it: the run was never banked and goes.
TEST_F(BestRun, TheNextStartPutsInPlaceTheRunTheStoredPreferencesNameAndRemovesAnyOther) {
  ASSERT_TRUE(best.bank(wonRide(100)));
  const std::string old = bytesOf(best.fileOf("Level1"));
  prefs.setString("BestRide1", BestRides::identityOf(old));
  {
    auto s = best.stage(wonRide(200));
    ASSERT_TRUE(s);
  }  // stopped before its transaction
  auto lines = best.settle(prefs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("removed"), std::string::npos) << lines[0];
  EXPECT_EQ(bytesOf(best.fileOf("Level1")), old);
  EXPECT_TRUE(staged().empty());

  {
    auto s = best.stage(wonRide(300));
    s->record(prefs);
  }  // stopped after its transaction, before the rename
  lines = best.settle(prefs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("put in place"), std::string::npos) << lines[0];
  EXPECT_EQ(best.load("Level1")->score, 300);
  EXPECT_EQ(BestRides::identityOf(bytesOf(best.fileOf("Level1"))), prefs.getString("BestRide1"));
  EXPECT_TRUE(staged().empty());
  EXPECT_TRUE(best.settle(prefs).empty()) << "nothing left to settle";
}

// A staged run another running game holds (it is banking it now) is not touched.
TEST_F(BestRun, ARunAnotherGameIsBankingIsLeftToIt) {
  ASSERT_TRUE(best.bank(wonRide(100)));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    const BestRides theirs(best.folder());
    auto s = theirs.stage(wonRide(500));
    const char c = s ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(best.settle(prefs).empty());
  EXPECT_EQ(staged().size(), 1u);
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  // Killed: its lock went with it, and its run was never banked.
  EXPECT_EQ(best.settle(prefs).size(), 1u);
  EXPECT_TRUE(staged().empty());
  EXPECT_EQ(best.load("Level1")->score, 100);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(BestRun, ARideThatCannotBeWrittenSaysWhy) {
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "not a folder";
  const BestRides under(dir / "file" / "rides");
  for (int k = 0; k < 2; ++k) {
    try {
      if (k == 0)
        under.stage(wonRide(100));
      else
        writeRide(dir / "file" / "Level1.ride", wonRide(100));
      FAIL() << "written under a file";
    } catch (const RideFileError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(": cannot be written ("), std::string::npos) << what;
      EXPECT_NE(what.find("Not a directory"), std::string::npos) << what;
    }
  }
}

// The fastest run sits beside the best by score, under its own name and key: it is kept
// with a win that sets the best time (or while none usable is kept), whatever it scores;
// each rank's settling leaves the other's staged files alone.
TEST_F(BestRun, TheFastestRunIsKeptBesideTheBestByScore) {
  const BestRides fastest(dir / "rides", RideRank::Time);
  EXPECT_EQ(fastest.fileOf("Level3"), dir / "rides" / "Level3.time.ride");
  EXPECT_EQ(fastest.keyFor("Level3"), "BestTimeRide3");
  EXPECT_EQ(best.keyFor("Level3"), "BestRide3");

  ASSERT_TRUE(best.bank(wonRide(500)));
  struct Case {
    const char* what;
    int score;
    bool faster;
    bool kept;
  };
  const Case cases[] = {
      {"the first fastest, whatever it scores", 100, false, true},
      {"slower: not kept, even scoring more", 900, false, false},
      {"faster: kept, even scoring less", 50, true, true},
  };
  for (const Case& c : cases) {
    auto s = fastest.stage(wonRide(c.score), c.faster);
    ASSERT_EQ(s != nullptr, c.kept) << c.what;
    if (!s) continue;
    s->record(prefs);
    EXPECT_EQ(s->inPlace(), "") << c.what;
    EXPECT_EQ(fastest.load("Level1")->score, c.score) << c.what;
    EXPECT_EQ(prefs.getString("BestTimeRide1"), BestRides::identityOf(bytesOf(fastest.fileOf("Level1"))));
  }
  EXPECT_EQ(best.load("Level1")->score, 500) << "the best by score is untouched";
  Ride lost = wonRide(10);
  lost.end = RideEnd::Loss;
  EXPECT_FALSE(fastest.stage(lost, true)) << "only a win is kept";
}

TEST_F(BestRun, EachRankSettlesOnlyItsOwnStagedFiles) {
  const BestRides fastest(dir / "rides", RideRank::Time);
  {
    const auto byScore = best.stage(wonRide(600));
    const auto byTime = fastest.stage(wonRide(20), true);
    ASSERT_TRUE(byScore && byTime);
    byTime->record(prefs);  // the game stopped after the transaction, before the renames
    prefs.setString("BestRide1", "not this file");
  }
  ASSERT_EQ(staged().size(), 2u);
  auto lines = fastest.settle(prefs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("put in place"), std::string::npos) << lines[0];
  EXPECT_EQ(fastest.load("Level1")->score, 20);
  ASSERT_EQ(staged().size(), 1u) << "the best by score's staged file is its own rank's to settle";
  lines = best.settle(prefs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("removed"), std::string::npos) << lines[0];
  EXPECT_FALSE(best.load("Level1"));
  EXPECT_TRUE(staged().empty());
}

}  // namespace
}  // namespace stuntline
