// The bike's view of the menu controller: the play gate, the lean slider, the control
// scheme, the on-screen buttons, the tilt instructions, the repositioning point, the
// flip and air-time labels and the loss report of the live UIManager1. With no controller alive the
// gate reads closed and the rest does nothing.
#pragma once

#include "bike/BikeMenu.hpp"
#include "core/Engine.hpp"

namespace stuntline {

class UIManager1;
struct UIManager1Statics;

class UIManager1BikeMenu : public BikeMenu {
 public:
  explicit UIManager1BikeMenu(Engine& engine);
  bool isGameStart() const override;
  float leanSlider() const override;
  bool isTiltControls() const override;
  void setTiltControls(bool tilt) override;
  rider::ButtonReading heldButtons() const override;
  void hideInstructions() override;
  bool isRepositionedBike() const override;
  void setRepositionedBike(bool repositioned) override;
  Vec3 newBikePos() const override;
  void setNewBikePos(const Vec3& p) override;
  void showFlipLabel(const std::string& text) override;
  void hideFlipLabel() override;
  void showAirTimeLabel(const std::string& text) override;
  void hideAirTimeLabel() override;
  void clearStuntLabels() override;
  void reportGameOver() override;

 private:
  UIManager1* live() const;
  UIManager1Statics& statics_;
};

}  // namespace stuntline
