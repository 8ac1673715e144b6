#include "storage/LevelBests.hpp"

#include <cstdio>

#include "storage/PreferenceKeys.hpp"

namespace stuntline {

namespace {

// An int stored under `key` that passes `usable`; none for a missing key, a string, or a
// value that fails.
template <typename Usable>
std::optional<int> storedInt(const PreferenceStore& prefs, const std::string& key, Usable usable) {
  if (!prefs.hasKey(key)) return std::nullopt;
  // A string under the key reads as either default: both differ only when it is an int.
  const int a = prefs.getInt(key, 0);
  const int b = prefs.getInt(key, 1);
  if (a != b || !usable(a)) return std::nullopt;
  return a;
}

}  // namespace

LevelBest storedBest(const PreferenceStore& prefs, int level) {
  LevelBest best;
  best.timeMs = storedInt(prefs, prefkeys::bestTime(level), [](int ms) { return ms > 0; });
  best.score = storedInt(prefs, prefkeys::bestScore(level), [](int s) { return s >= 0; });
  return best;
}

BestsKept keepBests(PreferenceStore& prefs, int level, int timeMs, int score) {
  BestsKept kept;
  kept.now = storedBest(prefs, level);
  if (timeMs > 0 && (!kept.now.timeMs || timeMs < *kept.now.timeMs)) {
    prefs.setInt(prefkeys::bestTime(level), timeMs);
    kept.now.timeMs = timeMs;
    kept.newTime = true;
  }
  if (score >= 0 && (!kept.now.score || score > *kept.now.score)) {
    prefs.setInt(prefkeys::bestScore(level), score);
    if (timeMs > 0) prefs.setInt(prefkeys::bestScoreTime(level), timeMs);
    kept.now.score = score;
    kept.newScore = true;
  }
  return kept;
}

std::optional<int> storedBestScoreTime(const PreferenceStore& prefs, int level) {
  return storedInt(prefs, prefkeys::bestScoreTime(level), [](int ms) { return ms > 0; });
}

std::string runTimeText(int ms) {
  if (ms < 0) ms = 0;
  const int hundredths = ms / 10;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return text;
}

}  // namespace stuntline
