// A slider: a value between a minimum and a maximum, always clamped to that range (also
// when the range changes after the value was set). Dragging along it sets the value.
#pragma once

#include <algorithm>

#include "platform/ui/Control.hpp"

namespace stuntline {

class Slider : public Control {
 public:
  static constexpr std::string_view kTypeName = "Slider";
  static void describe(FieldList<Slider>& f) {
    describeControl(f);
    f.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("color", &Slider::color)
        .field("fillColor", &Slider::fillColor)
        .field("handleColor", &Slider::handleColor)
        .field("onValueChanged", &Slider::onValueChanged);
  }
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Color color{0.2f, 0.2f, 0.2f, 1};
  Color fillColor{0.2f, 0.7f, 0.2f, 1};
  Color handleColor{1, 1, 1, 1};
  HandlerBinding onValueChanged;  // after every change of the value

  float value() const { return clampValue(value_); }
  void setValue(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalizedValue() const;

  void pressAt(Vec2 pixel) override { dragTo(pixel, {0, 0}); }
  bool takesDrag() const override { return true; }
  void dragTo(Vec2 pixel, Vec2 delta) override;
  void draw(DrawList& list, const WidgetPlace& at) const override;

 private:
  float clampValue(float v) const;
  float value_ = 0;
};

}  // namespace stuntline
