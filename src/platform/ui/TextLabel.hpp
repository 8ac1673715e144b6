// A text label: a string drawn in a colour and a size (canvas units) inside its rectangle.
// It passes pointer presses through to what lies below unless told otherwise.
#pragma once

#include "platform/ui/Widget.hpp"

namespace stuntline {

class TextLabel : public Widget {
 public:
  static constexpr std::string_view kTypeName = "TextLabel";
  static void describe(FieldList<TextLabel>& f) {
    describeWidget(f);
    f.field("text", &TextLabel::text)
        .field("color", &TextLabel::color)
        .field("fontSize", &TextLabel::fontSize)
        .field("align", &TextLabel::align);
  }
  TextLabel() { blocksPointer = false; }

  std::string text;
  Color color;
  float fontSize = 32;
  std::string align = "center";  // "left", "center", "right"

  void draw(DrawList& list, const WidgetPlace& at) const override;
};

}  // namespace stuntline
