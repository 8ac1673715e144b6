// What the run asks of the pages that show it: the menu controller answers while it lives.
// The run (LevelRun.hpp) hands each request on; the ride keeper and the race make them
// through the run and so never reach into the menu's own class.
#pragma once

#include <optional>
#include <string>

#include "core/Sequence.hpp"

namespace stuntline {

class RunPages {
 public:
  virtual ~RunPages() = default;
  // Clears the last run and its end pages and loads `level` (level number `number`) at the
  // end of this frame, for a recorded ride to play in.
  virtual void watchRide(const std::string& level, int number) = 0;
  // A fresh bike at the last checkpoint, as the loss page's button gives one.
  virtual void putBikeBack() = 0;
  // The loading page and then play, started on the pages themselves.
  virtual void startLoading() = 0;
  // The same loading sequence, for the caller to run as its own.
  virtual Sequence loading() = 0;
  // The play page as a watched ride shows it, or as a ridden one does.
  virtual void showWatching(bool watching) = 0;
  // The screen covered while the frames of a watched ride that are not watched run.
  virtual void coverWatching(bool covered) = 0;
  // The win page as the ridden run left it, once a watch has been left.
  virtual void showWinPageAgain() = 0;
  // Back to the start scene's menu (out of a race, its room too).
  virtual void leaveToMenu() = 0;
};

}  // namespace stuntline
