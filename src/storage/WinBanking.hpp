// A won run banked whole: the run's score and coins added to the totals, the level's
// record with its stars, the reached level and the next level's unlock, and whatever the
// win keeps beside the stored preferences (the level's best ride), in one transaction of
// the stored preferences. A game killed at any moment keeps all of the win or none of it.
#pragma once

#include <string>
#include <vector>

#include "core/Preferences.hpp"
#include "storage/LevelBests.hpp"
#include "storage/WinBonus.hpp"

namespace stuntline {

struct DataManagerStatics;

// What a won run brings to the stored progress.
struct Win {
  int score = 0;
  int coins = 0;
  // A single-player level, whose record and unlock are written; a race banks its totals
  // only.
  bool recordsLevel = false;
  int loadedBuildIndex = -1;  // the won level's scene in the engine's list
  int reachedLevel = 1;       // the reached level before the win
  int level = 0;              // the won level's number
  std::string levelName;
  int stars = 0;   // earned by the run's score
  int timeMs = 0;  // the run's time (0: not timed, no best time kept)
};

// A part of the win kept outside the stored preferences, as a file. It is written to the
// disk first, under a name of its own; the transaction records which it is; once the
// transaction is stored for good it is put in place. A game killed between the two finds
// it at its next start and puts it in place when the stored preferences name it, or
// removes it when they do not.
class WinKeepsake {
 public:
  virtual ~WinKeepsake() = default;
  // Inside the transaction: the keys that name it.
  virtual void record(PreferenceStore& prefs) = 0;
  // The transaction is stored for good: puts it in place. Never throws; says what went
  // wrong, if anything (empty: nothing).
  virtual std::string inPlace() = 0;
  // What it is, for the log ("the best run").
  virtual std::string what() const = 0;
};

struct Banked {
  int reachedLevel = 1;  // the reached level after the win
  int score = 0;         // what was added to the totals
  int coins = 0;         // the run's coins and the bonuses
  // The level's first-win and first-star bonuses, in the order the win page lists them
  // (none for a race, a level won before, or stars earned there before).
  std::vector<WinBonus> bonuses;
  int stars = 0;    // the won level's stars as the record now holds them
  BestsKept bests;  // the won level's best time and score after the win
  // Every write is on the disk (false: the store keeps them and stores them later, all
  // together; a keepsake then waits for the next start).
  bool stored = false;
  std::vector<std::string> notes;  // what the log should hear (a damaged record rewritten)
};

// Banks the win in one transaction. The level's record and unlock follow
// DataManager::OnLevelComplete; on top of it no record's stars go down, the won level's
// rise to the stars won when they are more and its record says it was won; its best time
// and score are kept beside it (LevelBests.hpp). A level's first win and each star earned
// there for the first time bring their bonus coins (WinBonus), judged by the won level's
// record as it stood before the win.
// The records it writes are held in `statics` as DataManager's writers hold them.
Banked bankWin(PreferenceStore& prefs, DataManagerStatics& statics, const Win& win, WinKeepsake* keepsake);

}  // namespace stuntline
