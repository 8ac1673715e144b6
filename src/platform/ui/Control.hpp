// Widgets the player presses: buttons, toggles, sliders, scrollbars, scroll views and
// text input fields. Every control can bind handlers to pointer down and pointer up (the
// hold-to-act buttons use these), and can be pressed by a key (`shortcutKey`, a key
// name such as "Left"), so a keyboard can work the on-screen buttons.
#pragma once

#include "platform/ui/Widget.hpp"

namespace stuntline {

class Control : public Widget {
 public:
  static constexpr std::string_view kTypeName = "Control";
  template <class C>
  static void describeControl(FieldList<C>& f) {
    describeWidget(f);
    f.field("interactable", &Control::interactable)
        .field("onPointerDown", &Control::onPointerDown)
        .field("onPointerUp", &Control::onPointerUp)
        .field("shortcutKey", &Control::shortcutKey);
  }

  bool interactable = true;
  HandlerBinding onPointerDown;
  HandlerBinding onPointerUp;
  std::string shortcutKey;

  bool pressed() const { return pressCount_ > 0; }

  // Called by the event system; the bindings run there, around these.
  virtual void pressAt(Vec2 /*pixel*/) {}
  virtual void dragTo(Vec2 /*pixel*/, Vec2 /*delta*/) {}
  virtual void releaseAt(Vec2 /*pixel*/) {}
  // Controls that follow a dragging finger; a drag that starts on another control inside
  // a scroll view scrolls the view instead.
  virtual bool takesDrag() const { return false; }
  // A press and release on the control (a tap or a click).
  virtual void click() {}
  // The scroll wheel over the control.
  virtual bool scroll(Vec2 /*amount*/) { return false; }

 private:
  friend class InterfaceService;
  int pressCount_ = 0;
};

}  // namespace stuntline
