// Level progress: unlocking at the menu's start and recording wins.
#include <gtest/gtest.h>

#include <limits>

#include "core/Engine.hpp"
#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "storage/DataManager.hpp"

namespace stuntline {
namespace {

// Runs DataManager against a preference store in memory and a menu grid built from plain scene
// objects. OnStart takes the reached level and the grid's locks, hides the locks of the levels
// that are open and, on a fresh store, writes a first record for each button. OnLevelComplete
// records a win in the same store and returns the level reached afterwards. Both leave the record
// they built last in the statics passed to them, which the last test checks engine by engine.
struct Grid {
  Engine engine;
  std::vector<Handle<SceneObject>> locks;
  explicit Grid(int buttons) {
    for (int n = 1; n <= buttons; ++n) {
      auto button = engine.createObject("Level" + std::to_string(n));
      engine.createObject("Number", button.get());
      locks.push_back(engine.createObject("Lock", button.get()));
    }
  }
  // Levels whose lock is hidden.
  std::vector<int> unlocked() const {
    std::vector<int> out;
    // Locks are kept in button order, so index 0 belongs to level 1.
    for (std::size_t i = 0; i < locks.size(); ++i)
      if (!locks[i]->activeSelf()) out.push_back(static_cast<int>(i) + 1);
    return out;
  }
};

// The levels 1 to n in the order Grid::unlocked() lists them, so the two compare directly; upTo(3)
// is {1, 2, 3}.
std::vector<int> upTo(int n) {
  std::vector<int> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TEST(DataManagerOnStart, FreshInstallWritesFirstRecordsAndUnlocksLevelOne) {
  Grid grid(48);
  MemoryPreferenceStore prefs;
  DataManager::OnStart(prefs, DataManager::statics(grid.engine), 1, grid.locks);
  EXPECT_EQ(grid.unlocked(), std::vector<int>{1});
  // Starting the menu writes the level records but no progress: the key stays absent until a win
  // is recorded.
  EXPECT_FALSE(prefs.hasKey("LevelCompleted"));
  EXPECT_EQ(prefs.getString("Lvl1"), DataStore(1, false, false, 0).toText());
  for (int n = 2; n <= 48; ++n)
    EXPECT_EQ(prefs.getString("Lvl" + std::to_string(n)), DataStore(n, true, false, 0).toText());
  // The records stop at the number of locks handed in, 48.
  EXPECT_FALSE(prefs.hasKey("Lvl49"));
  // Records are built in level order, so the one left in the statics is the last level's.
  EXPECT_EQ(DataManager::statics(grid.engine).ds, DataStore(48, true, false, 0));
  EXPECT_EQ(DataManager::statics(grid.engine).data, prefs.getString("Lvl48"));
}

TEST(DataManagerOnStart, StoredProgressUnlocksUpToTheReachedLevel) {
  struct Case {
    int stored, buttons;
    std::vector<int> unlocked;
  };
  // R is the reached level, one above the stored progress. What is unlocked is held between level
  // 1 and the last button: 30 stored gives R = 31, yet a grid of 24 opens 24, and the lowest int
  // still opens level 1.
  const Case cases[] = {
      {0, 48, {1}},        // R = 1
      {5, 48, upTo(6)},    // R = 6
      {47, 48, upTo(48)},  // R = 48
      {48, 48, upTo(48)},  // R = 49: nothing beyond the grid
      {30, 24, upTo(24)},  // beyond a 24-button grid
      {200, 24, upTo(24)},
      {std::numeric_limits<int>::max(), 24, upTo(24)},  // the top of the int range
      {std::numeric_limits<int>::min(), 24, {1}},
  };
  for (const auto& c : cases) {
    // A new grid for each row, so that locks hidden by an earlier row are not counted again.
    Grid grid(c.buttons);
    MemoryPreferenceStore prefs;
    prefs.setInt("LevelCompleted", c.stored);
    DataManager::OnStart(prefs, DataManager::statics(grid.engine), DataManager::reachedLevel(prefs),
                         grid.locks);
    EXPECT_EQ(grid.unlocked(), c.unlocked) << "stored " << c.stored << ", " << c.buttons << " buttons";
    // The one entry is the "LevelCompleted" set above. Its presence, even as 0, means this is no
    // fresh install, so no first records are written.
    EXPECT_EQ(prefs.entries().size(), 1u);  // unlocking writes nothing
  }
}

TEST(DataManagerReachedLevel, OneAboveTheStoredProgressHeldAtTheTopOfTheRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int stored;  // -1: no "LevelCompleted"
    int reached;
  };
  // No stored progress and a stored 0 both reach level 1. At the top of the range the result stays
  // at kMax, because adding one would overflow the int.
  const Case cases[] = {{-1, 1}, {0, 1}, {5, 6}, {48, 49}, {kMax - 1, kMax}, {kMax, kMax}};
  for (const auto& c : cases) {
    MemoryPreferenceStore prefs;
    if (c.stored >= 0) prefs.setInt("LevelCompleted", c.stored);
    EXPECT_EQ(DataManager::reachedLevel(prefs), c.reached) << "stored " << c.stored;
  }
}

TEST(DataManagerOnLevelComplete, BuildIndexAgainstReachedLevel) {
  struct Case {
    const char* what;
    int stored;  // -1: no "LevelCompleted"
    int buildIndex, reached;
    int result;
    int storedAfter;  // -1: none
  };
  // In the rows that write, the progress stored afterwards is the old R, and the result is the
  // level now reached. With build index 5 and R = 4, "LevelCompleted" becomes 4 and 5 is returned;
  // with both at 3, R stays 3 and 3 is stored.
  const Case cases[] = {
      {"below the stored progress: nothing written", 5, 4, 6, 6, 5},
      {"first win, level 1 at build index 2", -1, 2, 1, 2, 1},
      {"first win with the build index equal to R", -1, 1, 1, 1, 1},
      {"build index equal to R keeps R", 2, 3, 3, 3, 3},
      {"build index above R advances", 3, 5, 4, 5, 4},
  };
  for (const auto& c : cases) {
    MemoryPreferenceStore prefs;
    if (c.stored >= 0) prefs.setInt("LevelCompleted", c.stored);
    const auto before = prefs.entries().size();
    DataManagerStatics records;
    const int result = DataManager::OnLevelComplete(prefs, records, c.buildIndex, c.reached, "Level9", 2);
    EXPECT_EQ(result, c.result) << c.what;
    // The fallback of -1 matches the table's mark for no stored progress.
    EXPECT_EQ(prefs.getInt("LevelCompleted", -1), c.storedAfter) << c.what;
    // A win counts as old when its build index is below the stored progress, or below R when none
    // is stored. Only the first row, 4 against 5, stops here: its entry count must not have grown.
    if (c.buildIndex < (c.stored >= 0 ? c.stored : c.reached)) {
      EXPECT_EQ(prefs.entries().size(), before) << c.what;
      continue;
    }
    const std::string rKey = "Lvl" + std::to_string(c.reached);
    if (result == c.reached) {
      // The second record replaced the first: R is unlocked and not completed.
      EXPECT_EQ(prefs.getString(rKey), DataStore(c.reached, false, false, 0).toText()) << c.what;
    } else {
      // R's own record is marked completed and carries the 2 passed in the call, and the level
      // after it gets an unlocked record. The key follows R, not the "Level9" given as the name.
      EXPECT_EQ(prefs.getString(rKey), DataStore(c.reached, false, true, 2).toText()) << c.what;
      EXPECT_EQ(prefs.getString("Lvl" + std::to_string(result)), DataStore(result, false, false, 0).toText());
    }
  }
}

// The record built last is the engine's own: two games in one process (a test's, a tool's)
// each see only the records they wrote.
TEST(DataManagerStatics, EachEngineHoldsTheRecordItBuiltLast) {
  // Each engine gets its own store as well, so neither the records nor the statics can pass from
  // one to the other.
  Grid first(48), second(48);
  MemoryPreferenceStore firstPrefs, secondPrefs;
  DataManager::OnStart(firstPrefs, DataManager::statics(first.engine), 1, first.locks);
  EXPECT_EQ(DataManager::statics(first.engine).ds, DataStore(48, true, false, 0));
  EXPECT_EQ(DataManager::statics(second.engine).ds, DataStore()) << "nothing built in the second yet";
  EXPECT_EQ(DataManager::statics(second.engine).data, "");

  // Build index 2 with R = 1 writes Lvl1 as completed and then Lvl2 as unlocked, so Lvl2's record
  // is the one left behind.
  DataManager::OnLevelComplete(secondPrefs, DataManager::statics(second.engine), 2, 1, "Level1", 0);
  EXPECT_EQ(DataManager::statics(second.engine).ds, DataStore(2, false, false, 0));
  EXPECT_EQ(DataManager::statics(second.engine).data, secondPrefs.getString("Lvl2"));
  EXPECT_EQ(DataManager::statics(first.engine).ds, DataStore(48, true, false, 0))
      << "the first keeps its own";
}

}  // namespace
}  // namespace stuntline
