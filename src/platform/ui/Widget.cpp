// Geometry and the looks of the simple widgets.
#include "platform/ui/Widget.hpp"

#include "core/Engine.hpp"
#include "core/SceneObject.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Toggle.hpp"

namespace stuntline {

Vec2 Widget::pixelScale() const {
  const Vec3 s = transform().lossyScale();
  return {s.x, s.y};
}

ScreenRect Widget::screenRect() const { return placeAt(transform().position(), pixelScale()).rect; }

// The pivot picks which point of the rectangle lies at p: size 100 at scale 2 with pivot 0.5 and
// p.x 300 spans 200 to 400. The returned scale keeps its sign, so the text drawing takes its
// absolute value for font sizes.
WidgetPlace Widget::placeAt(Vec3 p, Vec2 scale) const {
  const Vec2 extent = size * scale;
  ScreenRect r;
  r.min = Vec2(p.x, p.y) - extent * pivot;
  r.max = r.min + extent;
  // A negative scale mirrors the rectangle; keep min below max.
  if (r.min.x > r.max.x) std::swap(r.min.x, r.max.x);
  // With min above max, ScreenRect::contains would match no point.
  if (r.min.y > r.max.y) std::swap(r.min.y, r.max.y);
  return {r, scale};
}

// Without an interface service the widget is simply not enrolled, so it can still go live in an
// engine that has none.
void Widget::onBecameLive() {
  if (auto* ui = engine().service<InterfaceService>()) ui->enroll(*this);
}
void Widget::onBecameDormant() {
  if (auto* ui = engine().service<InterfaceService>()) ui->withdraw(*this);
}

DrawItem Widget::rect(const ScreenRect& r, Color color, std::string texture) {
  DrawItem item;
  item.kind = DrawItem::Kind::Rect;
  item.min = r.min;
  item.max = r.max;
  item.color = color;
  item.texture = std::move(texture);
  return item;
}

Color tinted(Color c, bool pressed, bool interactable) {
  // Disabled is tested first and wins over pressed, so a control disabled while held shows faded:
  // alpha 1 becomes 0.5.
  if (!interactable) return {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a * 0.5f};
  if (pressed) return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
  return c;
}

void TextLabel::draw(DrawList& list, const WidgetPlace& at) const {
  const ScreenRect r = at.rect;
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.min = r.min;
  item.max = r.max;
  item.color = color;
  item.text = text;
  item.fontSize = fontSize * std::abs(at.pixelScale.y);
  // Any other alignment text falls back to centre.
  item.align = align == "left"    ? DrawItem::Align::Left
               : align == "right" ? DrawItem::Align::Right
                                  : DrawItem::Align::Center;
  list.items.push_back(std::move(item));
}

void Toggle::draw(DrawList& list, const WidgetPlace& at) const {
  const ScreenRect r = at.rect;
  list.items.push_back(rect(r, tinted(color, pressed(), interactable)));
  if (!isOn) return;
  // A fifth is cut from each side, so a 50 pixel box gets a 30 pixel mark.
  const Vec2 inset = r.size() * 0.2f;
  list.items.push_back(rect({r.min + inset, r.max - inset}, tinted(checkColor, false, interactable)));
}

}  // namespace stuntline
