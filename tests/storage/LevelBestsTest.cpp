// Each level's best time and best score: kept beside its record, only ever improved, what
// cannot be a run's value counted as none; and banked with the win in its transaction.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "storage/DataManager.hpp"
#include "storage/LevelBests.hpp"
#include "storage/WinBanking.hpp"

namespace stuntline {
namespace {

constexpr std::optional<int> none = std::nullopt;

// bankWin with a holder of the records it builds of its own (these tests read what it
// stored).
Banked bankWin(PreferenceStore& prefs, const Win& win, WinKeepsake* keepsake) {
  DataManagerStatics records;
  return stuntline::bankWin(prefs, records, win, keepsake);
}

// A win's time and score against the bests stored before it: what is stored after, and
// which of the two the win page calls new.
TEST(LevelBests, KeptAndNeverLowered) {
  struct Case {
    const char* what;
    std::optional<int> timeBefore, scoreBefore;
    int timeMs, score;
    std::optional<int> timeAfter, scoreAfter;
    bool newTime, newScore;
  };
  const Case cases[] = {
      {"the first win sets both", none, none, 42100, 1800, 42100, 1800, true, true},
      {"faster and higher", 42100, 1800, 40000, 2000, 40000, 2000, true, true},
      {"slower and lower: both stay", 42100, 1800, 50000, 1200, 42100, 1800, false, false},
      {"faster but lower", 42100, 1800, 39000, 1000, 39000, 1800, true, false},
      {"slower but higher", 42100, 1800, 61000, 2600, 42100, 2600, false, true},
      {"equal to both: neither is new", 42100, 1800, 42100, 1800, 42100, 1800, false, false},
      {"one millisecond faster", 42100, 1800, 42099, 1800, 42099, 1800, true, false},
      {"a score of 0 is a best when none was kept", none, none, 30000, 0, 30000, 0, true, true},
      {"a run not timed keeps no time", 42100, 1800, 0, 1900, 42100, 1900, false, true},
      {"a stored time of 0 is no time", 0, 1800, 50000, 100, 50000, 1800, true, false},
      {"a negative stored time is no time", -5, 1800, 50000, 100, 50000, 1800, true, false},
      {"a negative stored score is no score", 42100, -1, 50000, 100, 42100, 100, false, true},
  };
  for (const Case& c : cases) {
    MemoryPreferenceStore prefs;
    if (c.timeBefore) prefs.setInt("BestTime7", *c.timeBefore);
    if (c.scoreBefore) prefs.setInt("BestScore7", *c.scoreBefore);
    const BestsKept kept = keepBests(prefs, 7, c.timeMs, c.score);
    EXPECT_EQ(kept.newTime, c.newTime) << c.what;
    EXPECT_EQ(kept.newScore, c.newScore) << c.what;
    const LevelBest stored = storedBest(prefs, 7);
    EXPECT_EQ(stored.timeMs, c.timeAfter) << c.what;
    EXPECT_EQ(stored.score, c.scoreAfter) << c.what;
    EXPECT_EQ(kept.now, stored) << c.what;
    EXPECT_FALSE(prefs.hasKey("BestTime6") || prefs.hasKey("BestScore8")) << c.what;
  }
}

TEST(LevelBests, AStringUnderTheKeyIsNoBestAndTheNextWinReplacesIt) {
  MemoryPreferenceStore prefs;
  prefs.setString("BestTime3", "fast");
  prefs.setString("BestScore3", "1000");
  EXPECT_EQ(storedBest(prefs, 3), LevelBest{});
  const BestsKept kept = keepBests(prefs, 3, 90000, 10);
  EXPECT_TRUE(kept.newTime && kept.newScore);
  EXPECT_EQ(prefs.getInt("BestTime3"), 90000);
  EXPECT_EQ(prefs.getInt("BestScore3"), 10);
}

// The time of the run that set the best score goes with it: a new best score brings its
// run's time, anything else leaves the kept one.
TEST(LevelBests, TheBestScoresRunTimeIsKeptWithIt) {
  struct Case {
    const char* what;
    std::optional<int> before;
    int timeMs, score;
    std::optional<int> after;
  };
  const Case cases[] = {
      {"the first win", none, 42100, 1800, 42100},
      {"a higher score, slower", 30000, 61000, 2600, 61000},
      {"a faster run, lower: the best score's time stays", 30000, 20000, 100, 30000},
      {"a higher score not timed keeps no time", 30000, 0, 2600, 30000},
  };
  for (const Case& c : cases) {
    MemoryPreferenceStore prefs;
    if (c.before) {
      prefs.setInt("BestScore7", 1800);
      prefs.setInt("BestTime7", 25000);
      prefs.setInt("BestScoreTime7", *c.before);
    }
    keepBests(prefs, 7, c.timeMs, c.score);
    EXPECT_EQ(storedBestScoreTime(prefs, 7), c.after) << c.what;
  }
  MemoryPreferenceStore prefs;
  prefs.setString("BestScoreTime7", "soon");
  EXPECT_EQ(storedBestScoreTime(prefs, 7), none);
}

TEST(LevelBests, RunTimeText) {
  const std::pair<int, const char*> cases[] = {
      {0, "0:00.00"},      {9, "0:00.00"},
      {10, "0:00.01"},     {42100, "0:42.10"},
      {59999, "0:59.99"},  {60000, "1:00.00"},
      {125432, "2:05.43"}, {3723456, "62:03.45"},
      {-300, "0:00.00"},   {2147483647, "35791:23.64"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(runTimeText(ms), text) << ms;
}

// The bests are written with the rest of the win, only for a level (a race keeps none),
// under their own keys: the level's record and the totals read as they always did.
TEST(LevelBests, BankedWithTheWinOfALevelOnly) {
  MemoryPreferenceStore prefs;
  Win w;
  w.score = 1500;
  w.coins = 20;
  w.recordsLevel = true;
  w.loadedBuildIndex = 3;
  w.reachedLevel = 2;
  w.level = 2;
  w.levelName = "Level2";
  w.timeMs = 33333;
  Banked b = bankWin(prefs, w, nullptr);
  EXPECT_TRUE(b.bests.newTime && b.bests.newScore);
  EXPECT_EQ(prefs.getInt("BestTime2"), 33333);
  EXPECT_EQ(prefs.getInt("BestScore2"), 1500);

  w.timeMs = 40000;
  w.score = 900;
  b = bankWin(prefs, w, nullptr);
  EXPECT_FALSE(b.bests.newTime || b.bests.newScore);
  EXPECT_EQ(b.bests.now, (LevelBest{33333, 1500}));
  EXPECT_EQ(prefs.getInt("score"), 2400);

  Win race = w;
  race.recordsLevel = false;
  race.level = 5;
  race.timeMs = 1000;
  b = bankWin(prefs, race, nullptr);
  EXPECT_FALSE(prefs.hasKey("BestTime5"));
  EXPECT_FALSE(b.bests.newTime);
}

}  // namespace
}  // namespace stuntline
