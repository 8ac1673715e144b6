/*
 * Adds a win's score and coins to the running totals and, for a level that keeps a record, updates
 * unlock, stars and bests, all inside one preference batch. The old records are read first,
 * because OnLevelComplete may rewrite them and both the bonuses and the star restore need the
 * earlier values. The keepsake names its keys before the commit and is put in place only once the
 * commit has succeeded.
 */
#include "storage/WinBanking.hpp"

#include <algorithm>
#include <map>

#include "storage/DataManager.hpp"
#include "storage/PreferenceKeys.hpp"

namespace stuntline {

Banked bankWin(PreferenceStore& prefs, DataManagerStatics& statics, const Win& win, WinKeepsake* keepsake) {
  Banked out;
  out.reachedLevel = win.reachedLevel;
  out.score = win.score;
  out.coins = win.coins;
  PreferenceStore::Batch batch(prefs);
  if (win.recordsLevel && win.level >= 1) {
    out.bonuses = winbonus::bonusesFor(win.level, DataManager::wonBefore(prefs, win.level),
                                       DataManager::storedStars(prefs, win.level), win.stars);
    out.coins = win.coins + winbonus::total(out.bonuses);
  }
  prefs.addInt(prefkeys::Score, win.score);
  prefs.addInt(prefkeys::Coins, out.coins);
  prefs.setInt(prefkeys::IsForFirstTime, 1);
  if (win.recordsLevel) {
    // The records the level rules may rewrite (the reached level's and the next one's),
    // and the won level's, with their stars as they stand.
    std::map<int, int> starsBefore;
    // A repeated level keeps its first entry: winning level 5 with 5 reached leaves just 5 and 6
    // in the map.
    for (const int level : {win.reachedLevel, win.reachedLevel + 1, win.level})
      if (level >= 1) starsBefore.emplace(level, DataManager::storedStars(prefs, level));
    const std::string wonKey = prefkeys::level(win.level);
    if (win.level >= 1 && prefs.hasKey(wonKey) && !DataManager::record(prefs, win.level))
      out.notes.push_back("level record '" + wonKey + "' could not be read (\"" + prefs.getString(wonKey) +
                          "\"); its stars count as none");

    out.reachedLevel = DataManager::OnLevelComplete(prefs, statics, win.loadedBuildIndex, win.reachedLevel,
                                                    win.levelName, 0);
    // With 1 star before and 3 won the level ends at 3; with 3 before and 1 won it stays at 3.
    for (const auto& [level, before] : starsBefore)
      DataManager::keepBestStars(prefs, statics, level,
                                 level == win.level ? std::max(before, win.stars) : before);
    if (win.level >= 1) {
      DataManager::keepWon(prefs, statics, win.level);
      out.stars = DataManager::storedStars(prefs, win.level);
      out.bests = keepBests(prefs, win.level, win.timeMs, win.score);
    }
  }
  if (keepsake) keepsake->record(prefs);
  out.stored = batch.commit();
  if (keepsake && out.stored)
    if (std::string trouble = keepsake->inPlace(); !trouble.empty()) out.notes.push_back(std::move(trouble));
  return out;
}

}  // namespace stuntline
