// What the bike reads from and writes to the menu controller: the play gate, the lean
// slider, the control scheme, the four on-screen buttons, the tilt instructions and the
// repositioning point. The menu controller offers it as a service; a bike without one
// (a scene loaded on its own) sees the gate closed. PlainBikeMenu holds the values
// itself, for headless rides and tests.
#pragma once

#include "bike/RiderInput.hpp"
#include "core/Math.hpp"
#include "core/Service.hpp"

namespace stuntline {

class BikeMenu : public Service {
 public:
  virtual bool isGameStart() const = 0;
  // The lean slider's value (the bike leans with twice it).
  virtual float leanSlider() const = 0;
  virtual bool isTiltControls() const = 0;
  virtual void setTiltControls(bool tilt) = 0;
  // Held state of the lean-left, lean-right, throttle and brake buttons.
  virtual rider::ButtonReading heldButtons() const = 0;
  virtual void hideInstructions() = 0;
  virtual bool isRepositionedBike() const = 0;
  virtual void setRepositionedBike(bool repositioned) = 0;
  virtual Vec3 newBikePos() const = 0;
  virtual void setNewBikePos(const Vec3& p) = 0;
};

class PlainBikeMenu : public BikeMenu {
 public:
  bool gameStart = true;
  float slider = 1;
  bool tilt = false;
  rider::ButtonReading buttons;
  int instructionsHidden = 0;
  bool repositioned = false;
  Vec3 bikePos{0, 0, 0};

  bool isGameStart() const override { return gameStart; }
  float leanSlider() const override { return slider; }
  bool isTiltControls() const override { return tilt; }
  void setTiltControls(bool t) override { tilt = t; }
  rider::ButtonReading heldButtons() const override { return buttons; }
  void hideInstructions() override { ++instructionsHidden; }
  bool isRepositionedBike() const override { return repositioned; }
  void setRepositionedBike(bool r) override { repositioned = r; }
  Vec3 newBikePos() const override { return bikePos; }
  void setNewBikePos(const Vec3& p) override { bikePos = p; }
};

}  // namespace stuntline
