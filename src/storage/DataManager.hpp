// Level progress: which level buttons are unlocked at the menu's start, and what a win
// records. The reached level R is the highest unlocked level number; it comes from the
// stored "LevelCompleted" + 1 (or 1 on a fresh install).
#pragma once

#include <string>
#include <vector>

#include "core/Handle.hpp"
#include "core/Preferences.hpp"
#include "storage/DataStore.hpp"

namespace stuntline {

class SceneObject;

class DataManager {
 public:
  // The level records cover levels 1 to this.
  static constexpr int kRecordedLevels = 48;

  // The record built last, and its text form as stored.
  static DataStore ds;
  static std::string data;

  // The reached level R from the stored "LevelCompleted": that value + 1 (held at the top
  // of the int range, so a stored maximum keeps the whole grid open), or 1 when none.
  static int reachedLevel(const PreferenceStore& prefs);

  // Unlocks level buttons for the reached level R by hiding their lock objects
  // (`levelLocks[n - 1]` is the lock of level n; none beyond the list is touched, so the
  // work is bounded by the grid whatever R is). On a fresh install it writes the
  // first-start records of all 48 levels instead.
  static void OnStart(PreferenceStore& prefs, int currentLevel,
                      const std::vector<Handle<SceneObject>>& levelLocks);

  // Records a single-player win of the level loaded at `loadedBuildIndex` and returns
  // the new reached level. The level's name does not enter the result.
  static int OnLevelComplete(PreferenceStore& prefs, int loadedBuildIndex, int currentLevel,
                             const std::string& currentLevelName, int starsCollected);

 private:
  static void writeRecord(PreferenceStore& prefs, int level, bool locked, bool completed, int stars);
};

}  // namespace stuntline
