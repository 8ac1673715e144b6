// A scroll view: a viewport over a longer content object, scrolled by dragging (also when
// the drag starts on a button inside it) and by the wheel. Its position is the value of
// its scrollbar when it has one (0 shows the start of the content, 1 the end), so setting
// the scrollbar moves the content too. What lies outside the viewport is clipped.
#pragma once

#include "platform/ui/Control.hpp"
#include "platform/ui/Scrollbar.hpp"

namespace stuntline {

class ScrollView : public Control {
 public:
  static constexpr std::string_view kTypeName = "ScrollView";
  static void describe(FieldList<ScrollView>& f) {
    describeControl(f);
    f.field("content", &ScrollView::content)
        .field("scrollbar", &ScrollView::scrollbar)
        .field("vertical", &ScrollView::vertical)
        .field("contentLength", &ScrollView::contentLength)
        .field("wheelStep", &ScrollView::wheelStep)
        .field("color", &ScrollView::color);
  }
  Handle<SceneObject> content;  // moved along the scroll axis (its local position)
  Handle<Scrollbar> scrollbar;
  bool vertical = false;    // vertical: 0 shows the top of the content
  float contentLength = 0;  // canvas units along the scroll axis
  float wheelStep = 60;     // canvas units per wheel notch
  Color color{0, 0, 0, 0};

  float position() const;
  void setPosition(float normalized);
  // Canvas units the content can move.
  float range() const;

  void onCreate() override;
  void onLateWork() override { placeContent(); }
  bool takesDrag() const override { return true; }
  void dragTo(Vec2 pixel, Vec2 delta) override;
  bool scroll(Vec2 amount) override;
  void draw(DrawList& list, const WidgetPlace& at) const override;
  void placeContent();

 private:
  Vec3 contentStart_{0, 0, 0};
  float position_ = 0;  // without a scrollbar
};

}  // namespace stuntline
