// The base of every interface widget: a rectangle on the canvas. A widget's world position
// is its screen point (x right, y up from the bottom-left, pixels); `size` is in canvas
// units and scales with the object's world scale (the canvas scales to the screen).
#pragma once

#include <string>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/ui/DrawList.hpp"

namespace stuntline {

struct ScreenRect {
  Vec2 min{0, 0}, max{0, 0};
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
};

// Where a widget sits this frame: its rectangle and pixels per canvas unit.
struct WidgetPlace {
  ScreenRect rect;
  Vec2 pixelScale{1, 1};
};

class Widget : public Component {
 public:
  static constexpr std::string_view kTypeName = "Widget";
  template <class C>
  static void describeWidget(FieldList<C>& f) {
    f.field("size", &Widget::size)
        .field("pivot", &Widget::pivot)
        .field("blocksPointer", &Widget::blocksPointer);
  }

  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};     // the point of the rectangle at the object's position, 0..1
  bool blocksPointer = true;  // takes pointer presses (and hides what lies below)

  ScreenRect screenRect() const;
  // Pixels per canvas unit, from the object's world scale.
  Vec2 pixelScale() const;
  // The place for a world position and scale (the event system walks them down itself).
  WidgetPlace placeAt(Vec3 worldPosition, Vec2 pixelScale) const;

  // Live widgets are known to the event system, which draws and hit-tests only those.
  void onBecameLive() override;
  void onBecameDormant() override;
  // Adds this widget's look to the frame's list, back to front.
  virtual void draw(DrawList& list, const WidgetPlace& at) const = 0;

 protected:
  static DrawItem rect(const ScreenRect& r, Color color, std::string texture = {});
};

// Tints for a control's state: pressed controls darken, disabled ones fade.
Color tinted(Color c, bool pressed, bool interactable);

}  // namespace stuntline
