// A button: a tinted rectangle (colour or texture) whose click runs its binding.
#pragma once

#include "platform/ui/Control.hpp"

namespace stuntline {

class Button : public Control {
 public:
  static constexpr std::string_view kTypeName = "Button";
  static void describe(FieldList<Button>& f) {
    describeControl(f);
    f.field("color", &Button::color).field("texture", &Button::texture).field("onClick", &Button::onClick);
  }
  Color color;
  AssetPath texture;
  HandlerBinding onClick;

  void click() override { onClick.invoke(); }
  void draw(DrawList& list, const WidgetPlace& at) const override {
    list.items.push_back(rect(at.rect, tinted(color, pressed(), interactable), texture.path));
  }
};

}  // namespace stuntline
