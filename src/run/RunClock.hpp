// The run's clock: the game time a level run takes, from the level's start (or its
// restart) to the finish. It counts each frame's game-time step while the play gate is
// open and no loss is under way: the loading wait, the bike standing still after it is
// put back at a checkpoint and a pause (game time all but stops) add nothing, while
// riding on from a checkpoint keeps counting from where the run was. The finish stops it.
#pragma once

#include <cmath>

namespace stuntline {

class RunClock {
 public:
  // A new run: from nothing, counting.
  void restart() {
    seconds_ = 0;
    running_ = true;
  }
  // A run about to start again: nothing counted, and nothing counts until it starts.
  void reset() {
    seconds_ = 0;
    running_ = false;
  }
  // The finish: the time stays as it is until the next restart.
  void stop() { running_ = false; }
  // One frame of `gameStep` seconds of game time.
  void frame(double gameStep, bool gateOpen, bool lossUnderWay) {
    if (running_ && gateOpen && !lossUnderWay && gameStep > 0) seconds_ += gameStep;
  }
  double seconds() const { return seconds_; }
  // Whole milliseconds, rounded to the nearest.
  int milliseconds() const { return static_cast<int>(std::lround(seconds_ * 1000.0)); }
  bool running() const { return running_; }

 private:
  double seconds_ = 0;
  bool running_ = true;  // a level entered without its loading page (a test scene) counts too
};

}  // namespace stuntline
