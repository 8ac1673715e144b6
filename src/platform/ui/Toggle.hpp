// A toggle: a box with a check mark; a click flips `isOn`. Every change of `isOn`, by a
// click or by setOn, runs `onChange` (the handler reads the new state from the toggle).
#pragma once

#include "platform/ui/Control.hpp"

namespace stuntline {

class Toggle : public Control {
 public:
  static constexpr std::string_view kTypeName = "Toggle";
  static void describe(FieldList<Toggle>& f) {
    describeControl(f);
    f.field("isOn", &Toggle::isOn)
        .field("color", &Toggle::color)
        .field("checkColor", &Toggle::checkColor)
        .field("onChange", &Toggle::onChange);
  }
  bool isOn = false;
  Color color;
  Color checkColor{0.1f, 0.6f, 0.1f, 1};
  HandlerBinding onChange;

  void setOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    onChange.invoke();
  }
  void click() override { setOn(!isOn); }
  void draw(DrawList& list, const WidgetPlace& at) const override;
};

}  // namespace stuntline
