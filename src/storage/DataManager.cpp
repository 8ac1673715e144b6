/*
 * Keeps level progress in the preferences in two forms: the single LevelCompleted number, from
 * which the reached level is worked out, and one text record per level. OnStart turns the reached
 * level into hidden locks, or writes the first records when no LevelCompleted is stored. A win
 * moves progress on through OnLevelComplete, while keepBestStars and keepWon correct a single
 * record without touching LevelCompleted. Records are written through writeRecord and read through
 * record, so an unreadable one counts as absent.
 */
#include "storage/DataManager.hpp"

#include <algorithm>
#include <limits>

#include "core/Engine.hpp"
#include "core/SceneObject.hpp"
#include "storage/PreferenceKeys.hpp"

namespace stuntline {

DataManagerStatics& DataManager::statics(Engine& engine) { return engine.state<DataManagerStatics>(); }

// The level goes both into the key and into the text as levelNo, so the two agree in whatever is
// written here.
void DataManager::writeRecord(PreferenceStore& prefs, DataManagerStatics& statics, int level, bool locked,
                              bool completed, int stars) {
  statics.ds = DataStore(level, locked, completed, stars);
  statics.data = statics.ds.toText();
  prefs.setString(prefkeys::level(level), statics.data);
}

int DataManager::reachedLevel(const PreferenceStore& prefs) {
  if (!prefs.hasKey(prefkeys::LevelCompleted)) return 1;
  const int stored = prefs.getInt(prefkeys::LevelCompleted);
  return stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
}

// The branch depends on LevelCompleted, not on the records: until that key is stored, each start
// writes all the first records again.
void DataManager::OnStart(PreferenceStore& prefs, DataManagerStatics& statics, int currentLevel,
                          const std::vector<Handle<SceneObject>>& levelLocks) {
  const int buttons = static_cast<int>(levelLocks.size());
  auto unlock = [&](int level) {
    if (level < 1 || level > buttons) return;
    if (auto lock = levelLocks[static_cast<std::size_t>(level - 1)]) lock->setActive(false);
  };
  if (prefs.hasKey(prefkeys::LevelCompleted)) {
    // Levels 1 to R - 1, but none past the grid's last button (R is held to the grid
    // first, so a huge R neither overflows nor loops past it).
    const int below = std::clamp(currentLevel, 1, buttons + 1) - 1;
    // With 10 buttons, R = 12 is held to 11 and opens levels 1 to 10; R = 4 opens 1 to 3 here and
    // 4 just below.
    for (int n = 1; n <= below; ++n) unlock(n);
    if (currentLevel <= 1)
      unlock(1);
    else if (currentLevel <= kRecordedLevels)
      unlock(currentLevel);
    return;
  }
  // The first start's records go to the disk together, in one transaction.
  const PreferenceStore::Batch batch(prefs);
  writeRecord(prefs, statics, 1, false, false, 0);
  unlock(1);
  for (int n = 2; n <= kRecordedLevels; ++n) writeRecord(prefs, statics, n, true, false, 0);
}

// Example: L = 4, R = 3 and 2 stored. 4 is not below 2, so LevelCompleted becomes 3 and record 3
// is written as won; 4 is above 3, so level 4 gets an open, starless record and is returned. With
// L = 2 and 5 stored, nothing is written and R comes back.
int DataManager::OnLevelComplete(PreferenceStore& prefs, DataManagerStatics& statics, int loadedBuildIndex,
                                 int currentLevel, const std::string& /*currentLevelName*/,
                                 int starsCollected) {
  const int L = loadedBuildIndex;
  const int R = currentLevel;
  const int S = prefs.getInt(prefkeys::LevelCompleted, R);
  if (L < S) return R;
  prefs.setInt(prefkeys::LevelCompleted, R);
  writeRecord(prefs, statics, R, false, true, starsCollected);
  const int stored = prefs.getInt(prefkeys::LevelCompleted, R);
  const int next = L > stored ? R + 1 : R;
  writeRecord(prefs, statics, next, false, false, 0);
  return next;
}

std::optional<DataStore> DataManager::record(const PreferenceStore& prefs, int level) {
  const std::string key = prefkeys::level(level);
  if (!prefs.hasKey(key)) return std::nullopt;
  return DataStore::fromText(prefs.getString(key));
}

int DataManager::storedStars(const PreferenceStore& prefs, int level) {
  const auto r = record(prefs, level);
  return r ? r->star : 0;
}

bool DataManager::keepBestStars(PreferenceStore& prefs, DataManagerStatics& statics, int level, int stars) {
  const auto r = record(prefs, level);
  if (r) {
    // An equal count writes nothing either: over a stored 2, only 3 or more is kept.
    if (r->star >= stars) return false;
    writeRecord(prefs, statics, level, r->isLevelLocked, r->isLevelCompleted, stars);
    return true;
  }
  if (stars <= 0) return false;
  writeRecord(prefs, statics, level, false, true, stars);
  return true;
}

bool DataManager::keepWon(PreferenceStore& prefs, DataManagerStatics& statics, int level) {
  const auto r = record(prefs, level);
  if (r && r->isLevelCompleted && !r->isLevelLocked) return false;
  // An unreadable record is replaced with 0 stars, as there is no count to carry over.
  writeRecord(prefs, statics, level, false, true, r ? r->star : 0);
  return true;
}

bool DataManager::wonBefore(const PreferenceStore& prefs, int level) {
  const auto r = record(prefs, level);
  // Stars count as well because keepBestStars can raise them on a record whose completed flag
  // stays false.
  return r && (r->isLevelCompleted || r->star > 0);
}

}  // namespace stuntline
