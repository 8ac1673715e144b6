// A scrollbar: a value from 0 (left or bottom end) to 1 (right or top end), clamped, with
// a handle covering `handleSize` of the track. Dragging moves the handle with the finger.
#pragma once

#include "platform/ui/Control.hpp"

namespace stuntline {

class Scrollbar : public Control {
 public:
  static constexpr std::string_view kTypeName = "Scrollbar";
  static void describe(FieldList<Scrollbar>& f) {
    describeControl(f);
    f.field("value", &Scrollbar::value_)
        .field("handleSize", &Scrollbar::handleSize)
        .field("vertical", &Scrollbar::vertical)
        .field("color", &Scrollbar::color)
        .field("handleColor", &Scrollbar::handleColor)
        .field("onValueChanged", &Scrollbar::onValueChanged);
  }
  float handleSize = 0.2f;
  bool vertical = false;
  Color color{0.2f, 0.2f, 0.2f, 0.8f};
  Color handleColor{0.9f, 0.9f, 0.9f, 1};
  HandlerBinding onValueChanged;

  float value() const;
  void setValue(float v);

  void pressAt(Vec2 pixel) override;
  bool takesDrag() const override { return true; }
  void dragTo(Vec2 pixel, Vec2 delta) override;
  void draw(DrawList& list, const WidgetPlace& at) const override;

 private:
  float value_ = 0;
};

}  // namespace stuntline
