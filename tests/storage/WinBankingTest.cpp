// A won run banked whole: the totals, the level's record and stars, the unlock and the
// keepsake beside the stored preferences, in one transaction; and the level records' text
// read back for their stars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"
#include "storage/DataManager.hpp"
#include "storage/WinBanking.hpp"
#include "testing/TestVfs.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// bankWin with a holder of the records it builds of its own (these tests read what it
// stored).
Banked bankWin(PreferenceStore& prefs, const Win& win, WinKeepsake* keepsake) {
  DataManagerStatics records;
  return stuntline::bankWin(prefs, records, win, keepsake);
}

TEST(DataStoreText, ReadsBackWhatItWritesAndRefusesAnythingElse) {
  for (const DataStore& d : {DataStore(1, false, false, 0), DataStore(12, true, false, 3),
                             DataStore(49, false, true, -2), DataStore(0, true, true, 2147483647)})
    EXPECT_EQ(DataStore::fromText(d.toText()), d) << d.toText();
  EXPECT_EQ(
      DataStore::fromText(R"( { "star" : 2, "isLevelCompleted":true,"levelNo":4,"isLevelLocked":false } )"),
      DataStore(4, false, true, 2));
  for (const char* bad :
       {"", "{}", "record", R"({"levelNo":3,"isLevelLocked":false,"isLevelCompleted":true})",
        R"({"levelNo":3,"isLevelLocked":false,"isLevelCompleted":true,"star":x})",
        R"({"levelNo":3,"isLevelLocked":no,"isLevelCompleted":true,"star":1})",
        R"({"levelNo":3,"levelNo":3,"isLevelLocked":false,"isLevelCompleted":true,"star":1})",
        R"({"levelNo":3,"isLevelLocked":false,"isLevelCompleted":true,"star":1,"extra":1})",
        R"({"levelNo":3,"isLevelLocked":false,"isLevelCompleted":true,"star":1} tail)",
        R"({"levelNo":99999999999,"isLevelLocked":false,"isLevelCompleted":true,"star":1})"})
    EXPECT_FALSE(DataStore::fromText(bad)) << bad;
}

// Level 3 won, level n's scene at build index n + 1.
Win winOfLevel(int level, int reached, int stars) {
  Win w;
  w.score = 1500;
  w.coins = 20;
  w.recordsLevel = true;
  w.loadedBuildIndex = level + 1;
  w.reachedLevel = reached;
  w.level = level;
  w.levelName = "Level" + std::to_string(level);
  w.stars = stars;
  return w;
}

// The stars a level's record keeps are the best won: a better win raises them, a worse
// one leaves them; whether the level is the reached one or one before it.
TEST(BankWin, TheRecordKeepsTheBestStarsWon) {
  struct Case {
    int stored, won, kept;
  };
  const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 3, 3}, {1, 2, 2},
                        {2, 1, 2}, {3, 0, 3}, {3, 3, 3}, {2, 3, 3}};
  struct Where {
    const char* what;
    int level, reached, storedProgress;
  };
  const Where wheres[] = {
      {"the reached level", 3, 3, 2},
      {"a level well before the reached one", 1, 6, 5},
      {"the level just before the reached one", 5, 6, 5},
  };
  for (const auto& where : wheres)
    for (const auto& c : cases) {
      MemoryPreferenceStore prefs;
      prefs.setInt("LevelCompleted", where.storedProgress);
      prefs.setString("Lvl" + std::to_string(where.level),
                      DataStore(where.level, false, true, c.stored).toText());
      const Banked b = bankWin(prefs, winOfLevel(where.level, where.reached, c.won), nullptr);
      const auto record = DataManager::record(prefs, where.level);
      ASSERT_TRUE(record) << where.what;
      EXPECT_EQ(record->star, c.kept) << where.what << ": stored " << c.stored << ", won " << c.won;
      EXPECT_EQ(b.stars, c.kept) << where.what;
      EXPECT_TRUE(b.stored);
    }
}

// The reached level and the unlock follow the level rules as they were; the stars go on top.
TEST(BankWin, ProgressAndUnlockFollowTheLevelRules) {
  MemoryPreferenceStore prefs;
  prefs.setInt("score", 100);
  prefs.setInt("coins", 7);
  const Banked b = bankWin(prefs, winOfLevel(1, 1, 2), nullptr);
  EXPECT_EQ(b.reachedLevel, 2);
  EXPECT_EQ(prefs.getInt("LevelCompleted"), 1);
  EXPECT_EQ(prefs.getString("Lvl1"), DataStore(1, false, true, 2).toText());
  EXPECT_EQ(prefs.getString("Lvl2"), DataStore(2, false, false, 0).toText());
  EXPECT_EQ(prefs.getInt("score"), 1600);
  // The run's 20 coins, level 1's first win (11) and its first two stars (5 each).
  EXPECT_EQ(prefs.getInt("coins"), 7 + 20 + 11 + 5 + 5);
  EXPECT_EQ(prefs.getInt("isForFirstTime"), 1);

  // A level well below the progress: no progress, no unlock, only its stars.
  prefs.setInt("LevelCompleted", 5);
  const auto before = prefs.entries();
  const Banked again = bankWin(prefs, winOfLevel(1, 6, 3), nullptr);
  EXPECT_EQ(again.reachedLevel, 6);
  EXPECT_EQ(prefs.getInt("LevelCompleted"), 5);
  EXPECT_FALSE(prefs.hasKey("Lvl6"));
  EXPECT_EQ(prefs.getString("Lvl1"), DataStore(1, false, true, 3).toText());
  EXPECT_EQ(prefs.entries().size(), before.size());
}

// The bonuses of a win, judged by the won level's record as it stood: the first win pays
// 10 + the level number, each star earned there for the first time 5 + half the level
// number; what the record shows as already earned pays nothing again.
TEST(BankWin, FirstWinAndNewStarsPayTheirBonusOnce) {
  using K = WinBonus::Kind;
  struct Case {
    const char* record;  // the level's record before the win, or nullptr for none
    int level, won;
    std::vector<WinBonus> bonuses;
  };
  const auto first = [](int level) { return WinBonus{K::FirstWin, 0, 10 + level}; };
  const auto star = [](int level, int k) { return WinBonus{K::Star, k, 5 + level / 2}; };
  const Case cases[] = {
      {nullptr, 3, 0, {first(3)}},
      {nullptr, 3, 2, {first(3), star(3, 1), star(3, 2)}},
      {R"({"levelNo":8,"isLevelLocked":false,"isLevelCompleted":false,"star":0})",
       8,
       3,
       {first(8), star(8, 1), star(8, 2), star(8, 3)}},
      {R"({"levelNo":8,"isLevelLocked":false,"isLevelCompleted":true,"star":0})", 8, 0, {}},
      {R"({"levelNo":8,"isLevelLocked":false,"isLevelCompleted":true,"star":1})", 8, 1, {}},
      {R"({"levelNo":8,"isLevelLocked":false,"isLevelCompleted":true,"star":1})",
       8,
       3,
       {star(8, 2), star(8, 3)}},
      {R"({"levelNo":8,"isLevelLocked":false,"isLevelCompleted":true,"star":3})", 8, 3, {}},
      {R"({"levelNo":8,"isLevelLocked":false,"isLevelCompleted":true,"star":2})", 8, 1, {}},
      // Stars without the completed mark: the level was won before all the same.
      {R"({"levelNo":47,"isLevelLocked":false,"isLevelCompleted":false,"star":2})", 47, 3, {star(47, 3)}},
      // A damaged record counts as no win and no stars.
      {"garbled", 47, 1, {first(47), star(47, 1)}},
  };
  for (const auto& c : cases) {
    MemoryPreferenceStore prefs;
    prefs.setInt("LevelCompleted", c.level - 1);
    prefs.setInt("coins", 100);
    if (c.record) prefs.setString("Lvl" + std::to_string(c.level), c.record);
    const Banked b = bankWin(prefs, winOfLevel(c.level, c.level, c.won), nullptr);
    const std::string what =
        std::string(c.record ? c.record : "no record") + ", won " + std::to_string(c.won);
    EXPECT_EQ(b.bonuses, c.bonuses) << what;
    EXPECT_EQ(b.coins, 20 + winbonus::total(c.bonuses)) << what;
    EXPECT_EQ(prefs.getInt("coins"), 100 + b.coins) << what;
  }
}

// The same level won over and over: each bonus is paid at the first win that earns it,
// and the record that says so survives every later win, below the progress too.
TEST(BankWin, ALevelWonAgainPaysOnlyStarsNotEarnedBefore) {
  struct Step {
    int level, reached, storedProgress, won, bonusCoins;
  };
  const Step steps[] = {
      {4, 4, 3, 1, 14 + 7},  // the first win, one star
      {4, 5, 4, 1, 0},       // the same again
      {4, 5, 4, 0, 0},       // worse
      {4, 9, 8, 3, 7 + 7},   // far below the progress: stars 2 and 3
      {4, 9, 8, 3, 0},       // nothing left to earn
  };
  MemoryPreferenceStore prefs;
  int coins = 0;
  for (const auto& s : steps) {
    prefs.setInt("LevelCompleted", s.storedProgress);
    const Banked b = bankWin(prefs, winOfLevel(s.level, s.reached, s.won), nullptr);
    coins += 20 + s.bonusCoins;
    EXPECT_EQ(winbonus::total(b.bonuses), s.bonusCoins) << "reached " << s.reached << ", won " << s.won;
    EXPECT_EQ(prefs.getInt("coins"), coins);
  }
  // A level won while the stored progress was already beyond it (the progress rules write
  // nothing then) is still known as won at its next win.
  MemoryPreferenceStore below;
  below.setInt("LevelCompleted", 20);
  EXPECT_EQ(winbonus::total(bankWin(below, winOfLevel(6, 21, 0), nullptr).bonuses), 16);
  EXPECT_EQ(below.getString("Lvl6"), DataStore(6, false, true, 0).toText());
  EXPECT_TRUE(bankWin(below, winOfLevel(6, 21, 0), nullptr).bonuses.empty());
}

// The win page's lines.
TEST(WinBonusLine, SaysWhatPaidAndHowMuch) {
  EXPECT_EQ((WinBonus{WinBonus::Kind::FirstWin, 0, 12}.line()), "First win +12");
  EXPECT_EQ((WinBonus{WinBonus::Kind::Star, 2, 7}.line()), "Star 2 +7");
}

TEST(BankWin, ARaceBanksItsTotalsOnly) {
  MemoryPreferenceStore prefs;
  Win w = winOfLevel(1, 1, 3);
  w.recordsLevel = false;
  const Banked b = bankWin(prefs, w, nullptr);
  EXPECT_EQ(prefs.getInt("score"), 1500);
  EXPECT_EQ(prefs.getInt("coins"), 20);  // no bonus in a race
  EXPECT_TRUE(b.bonuses.empty());
  EXPECT_FALSE(prefs.hasKey("LevelCompleted"));
  EXPECT_FALSE(prefs.hasKey("Lvl1"));
  EXPECT_EQ(b.reachedLevel, 1);
}

TEST(BankWin, ADamagedRecordOfTheWonLevelIsSaidAndWrittenAsWon) {
  MemoryPreferenceStore prefs;
  prefs.setInt("LevelCompleted", 5);
  prefs.setString("Lvl2", "garbled");
  const Banked b = bankWin(prefs, winOfLevel(2, 6, 1), nullptr);
  ASSERT_EQ(b.notes.size(), 1u);
  EXPECT_NE(b.notes[0].find("'Lvl2' could not be read (\"garbled\")"), std::string::npos) << b.notes[0];
  EXPECT_EQ(prefs.getString("Lvl2"), DataStore(2, false, true, 1).toText());
}

// A keepsake whose steps are a test's to watch.
class Keepsake : public WinKeepsake {
 public:
  std::function<void()> onInPlace;
  bool placed = false;
  void record(PreferenceStore& prefs) override { prefs.setString("BestRide1", "0123456789abcdef"); }
  std::string inPlace() override {
    placed = true;
    if (onInPlace) onInPlace();
    return {};
  }
  std::string what() const override { return "a test's keepsake"; }
};

class BankWinFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::unique_ptr<SqlitePreferenceStore> open(PreferenceFileSettings settings = {}) {
    return std::make_unique<SqlitePreferenceStore>(
        dir / "prefs.db", [](const std::string&) {}, settings);
  }
  fs::path dir = fs::temp_directory_path() / ("stuntline-bank-win-" + std::to_string(::getpid()));
};

// When the keepsake is put in place, every key of the win is already in the file; and
// none of them was there before the one transaction (the totals come with the rest).
TEST_F(BankWinFile, EveryKeyOfTheWinReachesTheFileInOneTransactionBeforeTheKeepsakeIsPlaced) {
  auto store = open();
  store->setInt("score", 100);
  store->setInt("coins", 7);
  DataManagerStatics records;
  DataManager::OnStart(*store, records, 1, {});
  Keepsake keepsake;
  keepsake.onInPlace = [&] {
    auto reader = open();
    EXPECT_EQ(reader->getInt("score"), 1600);
    EXPECT_EQ(reader->getInt("coins"), 7 + 20 + 11 + 5 + 5);  // with the bonuses, in the same transaction
    EXPECT_EQ(reader->getInt("LevelCompleted"), 1);
    EXPECT_EQ(reader->getString("Lvl1"), DataStore(1, false, true, 2).toText());
    EXPECT_EQ(reader->getString("Lvl2"), DataStore(2, false, false, 0).toText());
    EXPECT_EQ(reader->getString("BestRide1"), "0123456789abcdef");
    EXPECT_EQ(reader->getInt("BestTime1"), 30250);
    EXPECT_EQ(reader->getInt("BestScore1"), 1500);
  };
  Win win = winOfLevel(1, 1, 2);
  win.timeMs = 30250;
  const Banked b = bankWin(*store, win, &keepsake);
  EXPECT_TRUE(b.stored);
  EXPECT_TRUE(keepsake.placed);
}

// A file that cannot be written keeps the whole win in memory, to be stored later all
// together; the keepsake is not put in place (the next start settles it).
TEST_F(BankWinFile, AWinTheFileCannotTakeIsKeptWholeAndTheKeepsakeWaits) {
  test::TestVfs vfs("stuntline-bank-win");
  auto store = open(PreferenceFileSettings{.vfs = vfs.name()});
  store->setInt("score", 100);
  vfs.setDiskFull(true);
  Keepsake keepsake;
  const Banked b = bankWin(*store, winOfLevel(1, 1, 2), &keepsake);
  EXPECT_FALSE(b.stored);
  EXPECT_FALSE(keepsake.placed);
  EXPECT_EQ(store->getInt("score"), 1600);
  auto reader = open();
  EXPECT_EQ(reader->getInt("score"), 100);
  EXPECT_FALSE(reader->hasKey("LevelCompleted"));
  EXPECT_FALSE(reader->hasKey("BestRide1"));
  reader.reset();
  vfs.setDiskFull(false);
  store->retryPendingWrites();
  EXPECT_EQ(store->pendingChanges(), 0u);
  reader = open();
  EXPECT_EQ(reader->getInt("score"), 1600);
  EXPECT_EQ(reader->getInt("LevelCompleted"), 1);
  EXPECT_EQ(reader->getString("BestRide1"), "0123456789abcdef");
}

}  // namespace
}  // namespace stuntline
