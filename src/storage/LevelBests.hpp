// Each level's best run, as two numbers kept beside its record: the shortest run time
// (milliseconds, "BestTime" + n) and the highest score ("BestScore" + n) of the wins of
// that level. A best is only ever improved: a slower or lower win leaves it as it was.
// A value that cannot be a run's (a time of 0 or less, a negative score, a string where an
// int belongs) counts as no best, and the next win replaces it.
#pragma once

#include <optional>
#include <string>

#include "core/Preferences.hpp"

namespace stuntline {

struct LevelBest {
  std::optional<int> timeMs;
  std::optional<int> score;
  bool operator==(const LevelBest&) const = default;
};

// The bests stored for level n; what cannot be read counts as none.
LevelBest storedBest(const PreferenceStore& prefs, int level);

// What a win did to the level's bests.
struct BestsKept {
  LevelBest now;         // as stored after the win
  bool newTime = false;  // the win's time is the best now (first win included)
  bool newScore = false;
};

// Keeps the win's time and score where they beat the stored ones (or none is stored), and
// with a new best score the time of its run ("BestScoreTime" + n); writes nothing else.
// The caller holds the win's transaction open around it.
BestsKept keepBests(PreferenceStore& prefs, int level, int timeMs, int score);

// "m:ss.cc" for a run time in milliseconds (hundredths rounded down): 42100 is "0:42.10",
// 3723456 is "62:03.45". Negative times read as 0.
std::string runTimeText(int ms);

// The run time of the win that set level n's best score; none when it was not kept (a best
// score from before it was) or cannot be a run's.
std::optional<int> storedBestScoreTime(const PreferenceStore& prefs, int level);

}  // namespace stuntline
