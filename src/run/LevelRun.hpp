// The run of a level, one per engine: the play gate, the level in play, how the run stands
// (a loss under way, the finish reached, its clock), the bike's lean and the point a fresh
// bike starts from. The bike, the track, the menu, the ride keeper and the race all read and
// set the run here; none of them owns it. The run outlives any one menu controller (a visit
// to the start scene makes a new one) and is gone with its engine.
//
// The requests the run takes (watch a ride, put the bike back, the loading page) are handed
// to the pages that show it (RunPages.hpp) while they are attached; with none attached a
// request does nothing and says so (false), and the caller does without them.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/Math.hpp"
#include "run/RunClock.hpp"
#include "run/RunPages.hpp"

namespace stuntline {

class Engine;

// The values the lean may take: the tuning control's range.
struct LeanRange {
  float low = std::numeric_limits<float>::lowest();
  float high = std::numeric_limits<float>::max();
};

class LevelRun {
 public:
  // The engine's run, made (gate closed, no level) on first use.
  static LevelRun& of(Engine& engine);

  // A fresh run, as a new menu controller begins it: the gate closed, no loss, not
  // complete, not a race, a new clock, the bike at its placed start. The level in play
  // and the lean stay.
  void reset();

  // --- the play gate: the bike applies forces only while it is open ----------------------
  bool isGameStart = false;

  // --- the level in play ---------------------------------------------------------------
  std::string currentLevelName;  // its scene name, "Level" + number
  int currentLevel = 0;          // 1-based; a race sets 1
  bool multiPlayerMode = false;  // a race was completed: its win page leads to the lobby

  // --- how the run stands ----------------------------------------------------------------
  // A loss reported and not yet answered (a fresh bike, a restart): the clock stands still
  // and no second loss is taken.
  bool lossUnderWay = false;
  // The finish reached: the run is banked once, and no loss follows it.
  bool complete = false;
  // Started with the level, stopped at its finish (RunClock.hpp).
  RunClock clock;

  // --- the bike's start ------------------------------------------------------------------
  // A bike that begins with isRepositionedBike set starts 2 units above newBikePos; any
  // other bike writes its placed start there. Checkpoints move it on.
  bool isRepositionedBike = false;
  Vec3 newBikePos{0, 0, 0};

  // --- the lean --------------------------------------------------------------------------
  // The bike leans with twice this value; 0 until the tuning control gives its own.
  float lean() const { return lean_; }
  // Sets the lean, held to the tuning control's range; a value that is not a number
  // takes the range's low end.
  void setLean(float value);
  // The range the lean is held to from now on (the value set is held to it at once).
  void setLeanRange(LeanRange range);

  // --- the pages that show the run -------------------------------------------------------
  // These pages answer the requests from now on, in place of any attached before.
  void attach(std::weak_ptr<RunPages> pages);
  // Only the pages attached are detached: a menu going after its successor came stays out.
  void detach(const RunPages* pages);
  bool shown() const { return !pages_.expired(); }

  // --- requests: true when pages took them -----------------------------------------------
  // The level `level` loads for a recorded ride (its number read from the name, 0 for a
  // scene that is not a numbered level).
  bool watchRide(const std::string& level);
  bool putBikeBack();
  bool startLoading();
  // The loading sequence to run as the caller's own; none without pages.
  std::optional<Sequence> loading();
  bool showWatching(bool watching);
  bool coverWatching(bool covered);
  bool showWinPageAgain();
  bool leaveToMenu();

 private:
  // Hands a request to the pages attached: true when there were any.
  template <class Request>
  bool ask(const Request& request) {
    const auto pages = pages_.lock();
    if (pages) request(*pages);
    return pages != nullptr;
  }

  float lean_ = 0;
  LeanRange leanRange_;
  std::weak_ptr<RunPages> pages_;
};

// The level number of a level's scene name ("Level12": 12); none for other scenes (a name
// with anything but digits after "Level", or no digits at all).
std::optional<int> levelSceneNumber(const std::string& name);

}  // namespace stuntline
