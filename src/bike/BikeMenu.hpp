// What the bike reads from and writes to the menu controller: the control scheme, the four
// on-screen buttons, the tilt instructions, the flip and air-time labels and the report of
// a lost ride. The menu controller offers it as a service. The play gate, the lean and the
// bike's start point are the run's (run/LevelRun.hpp), read there.
#pragma once

#include <string>

#include "bike/RiderInput.hpp"
#include "core/Service.hpp"

namespace stuntline {

class BikeMenu : public Service {
 public:
  virtual bool isTiltControls() const = 0;
  virtual void setTiltControls(bool tilt) = 0;
  // Held state of the lean-left, lean-right, throttle and brake buttons.
  virtual rider::ButtonReading heldButtons() const = 0;
  virtual void hideInstructions() = 0;
  // The flip and air-time labels of the in-game display: `show` sets the text and plays
  // the label's scale tween forward (it pops up), `hide` plays it in reverse (it shrinks
  // away). A label already shown, or already hidden, stays as it is.
  virtual void showFlipLabel(const std::string& text) = 0;
  virtual void hideFlipLabel() = 0;
  virtual void showAirTimeLabel(const std::string& text) = 0;
  virtual void hideAirTimeLabel() = 0;
  // Takes both labels down at once, whatever their tweens are doing: a new bike starts
  // with neither up (the bike that showed them may be gone before its own hide ran).
  virtual void clearStuntLabels() = 0;
  // The ride is lost: the menu controller's loss handling (its OnGameOver).
  virtual void reportGameOver() = 0;
};

}  // namespace stuntline
