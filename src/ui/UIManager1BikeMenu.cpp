// The bike's view of UIManager1 (see UIManager1BikeMenu.hpp).
#include "ui/UIManager1BikeMenu.hpp"

#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Tween.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

// Plays the label's scale tween towards its shown (or hidden) end, unless the label is
// already there or on its way: replaying a tween starts it over, and the bike asks again
// on every physics step of a scoring jump and after jumps whose label never showed. A
// label without text shows nothing, so it counts as hidden.
void scaleLabel(const TextLabel& label, bool wasEmpty, bool show) {
  auto tween = label.object().getComponent<ScaleTween>();
  if (!tween) return;
  const bool shown =
      !wasEmpty && tween->forward() && (tween->isPlaying() || label.transform().localScale() == tween->to);
  if (show == shown) return;
  if (show)
    tween->PlayForward();
  else
    tween->PlayReverse();
}

void showLabel(const Handle<TextLabel>& label, const std::string& text) {
  TextLabel* l = label.tryGet();
  if (!l) return;
  const bool wasEmpty = l->text.empty();
  l->text = text;
  scaleLabel(*l, wasEmpty, true);
}

void hideLabel(const Handle<TextLabel>& label) {
  if (const TextLabel* l = label.tryGet()) scaleLabel(*l, l->text.empty(), false);
}

}  // namespace

UIManager1BikeMenu::UIManager1BikeMenu(Engine& engine) : statics_(engine.state<MenuStatics>()) {}

UIManager1* UIManager1BikeMenu::live() const { return statics_.instance.tryGet(); }

bool UIManager1BikeMenu::isTiltControls() const { return live() && live()->isTiltControls; }
void UIManager1BikeMenu::setTiltControls(bool tilt) {
  if (auto* m = live()) m->isTiltControls = tilt;
}
rider::ButtonReading UIManager1BikeMenu::heldButtons() const {
  const UIManager1* m = live();
  if (!m) return {};
  return {.bLeft = m->bLeft, .bRight = m->bRight, .bAccelrate = m->bAccelrate, .bBrake = m->bBrake};
}
void UIManager1BikeMenu::hideInstructions() {
  if (auto* m = live(); m && m->instructionPanel) m->instructionPanel->setActive(false);
}
void UIManager1BikeMenu::showFlipLabel(const std::string& text) {
  if (auto* m = live()) showLabel(m->flipLabel, text);
}
void UIManager1BikeMenu::hideFlipLabel() {
  if (auto* m = live()) hideLabel(m->flipLabel);
}
void UIManager1BikeMenu::showAirTimeLabel(const std::string& text) {
  if (auto* m = live()) showLabel(m->AirTimeLabel, text);
}
void UIManager1BikeMenu::hideAirTimeLabel() {
  if (auto* m = live()) hideLabel(m->AirTimeLabel);
}
void UIManager1BikeMenu::clearStuntLabels() {
  UIManager1* m = live();
  if (!m) return;
  // A label without text draws nothing and counts as hidden: the next show pops it up anew.
  for (const auto& label : {m->flipLabel, m->AirTimeLabel})
    if (TextLabel* l = label.tryGet()) l->text.clear();
}
void UIManager1BikeMenu::reportGameOver() {
  if (auto* m = live()) m->OnGameOver();
}

}  // namespace stuntline
