// The bike's view of the menu controller: the control scheme, the on-screen buttons, the
// tilt instructions, the flip and air-time labels and the loss report of the live
// UIManager1. With no controller alive every reading is empty and every call does nothing.
#pragma once

#include "bike/BikeMenu.hpp"
#include "core/Engine.hpp"

namespace stuntline {

class UIManager1;
struct MenuStatics;

class UIManager1BikeMenu : public BikeMenu {
 public:
  explicit UIManager1BikeMenu(Engine& engine);
  bool isTiltControls() const override;
  void setTiltControls(bool tilt) override;
  rider::ButtonReading heldButtons() const override;
  void hideInstructions() override;
  void showFlipLabel(const std::string& text) override;
  void hideFlipLabel() override;
  void showAirTimeLabel(const std::string& text) override;
  void hideAirTimeLabel() override;
  void clearStuntLabels() override;
  void reportGameOver() override;

 private:
  UIManager1* live() const;
  MenuStatics& statics_;
};

}  // namespace stuntline
