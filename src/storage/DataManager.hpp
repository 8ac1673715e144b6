// Level progress: which level buttons are unlocked at the menu's start, and what a win
// records. The reached level R is the highest unlocked level number; it comes from the
// stored "LevelCompleted" + 1 (or 1 on a fresh install).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Handle.hpp"
#include "core/Preferences.hpp"
#include "storage/DataStore.hpp"

namespace stuntline {

class Engine;
class SceneObject;

// What DataManager keeps between calls, one per engine (engine.state<DataManagerStatics>()):
// the record built last, and its text form as stored.
struct DataManagerStatics {
  DataStore ds;
  std::string data;
};

class DataManager {
 public:
  // The level records cover levels 1 to this.
  static constexpr int kRecordedLevels = 48;

  static DataManagerStatics& statics(Engine& engine);

  // The reached level R from the stored "LevelCompleted": that value + 1 (held at the top
  // of the int range, so a stored maximum keeps the whole grid open), or 1 when none.
  static int reachedLevel(const PreferenceStore& prefs);

  // Unlocks level buttons for the reached level R by hiding their lock objects
  // (`levelLocks[n - 1]` is the lock of level n; none beyond the list is touched, so the
  // work is bounded by the grid whatever R is). On a fresh install it writes the
  // first-start records of all 48 levels instead. Every writer below holds the record it
  // built last in `statics`.
  static void OnStart(PreferenceStore& prefs, DataManagerStatics& statics, int currentLevel,
                      const std::vector<Handle<SceneObject>>& levelLocks);

  // Records a single-player win of the level loaded at `loadedBuildIndex` and returns
  // the new reached level. The level's name does not enter the result.
  static int OnLevelComplete(PreferenceStore& prefs, DataManagerStatics& statics, int loadedBuildIndex,
                             int currentLevel, const std::string& currentLevelName, int starsCollected);

  // The stored record of the level; none when there is none or it cannot be read.
  static std::optional<DataStore> record(const PreferenceStore& prefs, int level);
  // The stars in the level's stored record (0 without a readable one).
  static int storedStars(const PreferenceStore& prefs, int level);
  // Raises the stars of the level's record to `stars` when it holds fewer, keeping its
  // other fields; never lowers them. A level won with no readable record (a missing or
  // damaged one) gets a record as won: unlocked, completed, with these stars. True when
  // it wrote.
  static bool keepBestStars(PreferenceStore& prefs, DataManagerStatics& statics, int level, int stars);
  // The level was won: its record says so (unlocked, completed, its stars kept), whatever
  // the progress rules wrote. They leave a level won below the stored progress unwritten,
  // and its record is what tells a later win that the level was won before. True when it
  // wrote.
  static bool keepWon(PreferenceStore& prefs, DataManagerStatics& statics, int level);
  // The level's record shows it won before: completed, or with a star.
  static bool wonBefore(const PreferenceStore& prefs, int level);

 private:
  static void writeRecord(PreferenceStore& prefs, DataManagerStatics& statics, int level, bool locked,
                          bool completed, int stars);
};

}  // namespace stuntline
