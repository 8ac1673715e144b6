#include "platform/ui/ScrollView.hpp"

#include <algorithm>

#include "core/SceneObject.hpp"

namespace stuntline {

void ScrollView::onCreate() {
  if (content) contentStart_ = content->transform().localPosition();
  placeContent();
}

float ScrollView::range() const { return std::max(0.0f, contentLength - (vertical ? size.y : size.x)); }

float ScrollView::position() const {
  if (auto* bar = scrollbar.tryGet()) return bar->value();
  return position_;
}

void ScrollView::setPosition(float normalized) {
  normalized = std::clamp(normalized, 0.0f, 1.0f);
  if (auto* bar = scrollbar.tryGet())
    bar->setValue(normalized);
  else
    position_ = normalized;
  placeContent();
}

void ScrollView::placeContent() {
  SceneObject* c = content.tryGet();
  if (!c) return;
  Vec3 p = contentStart_;
  const float offset = position() * range();
  if (vertical)
    p.y += offset;  // the content moves up to show what lies below
  else
    p.x -= offset;  // the content moves left to show what lies to the right
  if (p != c->transform().localPosition()) c->transform().setLocalPosition(p);
}

void ScrollView::dragTo(Vec2, Vec2 delta) {
  const float r = range();
  if (r <= 0) return;
  const Vec2 scale = pixelScale();
  const float units = vertical ? delta.y / scale.y : -delta.x / scale.x;  // the content follows the finger
  setPosition(position() + units / r);
}

bool ScrollView::scroll(Vec2 amount) {
  const float r = range();
  if (r <= 0) return false;
  const float notches = vertical ? -amount.y : amount.x - amount.y;  // wheel up goes back to the start
  setPosition(position() + notches * wheelStep / r);
  return true;
}

void ScrollView::draw(DrawList& list, const WidgetPlace& at) const {
  if (color.a > 0) list.items.push_back(rect(at.rect, color));
}

}  // namespace stuntline
