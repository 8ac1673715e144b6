// Sliders and scrollbars: values kept in range, and the drag that sets them.
#include "platform/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/Scrollbar.hpp"

namespace stuntline {

float Slider::clampValue(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (wholeNumbers) v = std::round(v);
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// The old value is read clamped, so a stored number left outside by a range change is not itself a
// change.
void Slider::setValue(float v) {
  const float before = value();
  value_ = clampValue(v);
  if (value_ != before) onValueChanged.invoke();
}

float Slider::normalizedValue() const {
  return maxValue == minValue ? 0 : (value() - minValue) / (maxValue - minValue);
}

// The pointer's position counts, not the delta, which lets pressAt share this path. On a track
// from x 100 to 300, pixel 150 gives t 0.25, and a range of 0 to 8 gets 2.
void Slider::dragTo(Vec2 pixel, Vec2) {
  const ScreenRect r = screenRect();
  if (r.size().x <= 0) return;
  const float t = std::clamp((pixel.x - r.min.x) / r.size().x, 0.0f, 1.0f);
  setValue(minValue + t * (maxValue - minValue));
}

void Slider::draw(DrawList& list, const WidgetPlace& at) const {
  const ScreenRect r = at.rect;
  list.items.push_back(rect(r, tinted(color, false, interactable)));
  const float x = r.min.x + r.size().x * normalizedValue();
  list.items.push_back(rect({r.min, {x, r.max.y}}, tinted(fillColor, false, interactable)));
  const float half = r.size().y * 0.5f;
  list.items.push_back(
      rect({{x - half * 0.5f, r.min.y - half * 0.25f}, {x + half * 0.5f, r.max.y + half * 0.25f}},
           tinted(handleColor, pressed(), interactable)));
}

float Scrollbar::value() const { return std::isnan(value_) ? 0 : std::clamp(value_, 0.0f, 1.0f); }

void Scrollbar::setValue(float v) {
  const float before = value();
  value_ = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f);
  if (value_ != before) onValueChanged.invoke();
}

void Scrollbar::pressAt(Vec2 pixel) {
  // A press on the track outside the handle jumps the handle there.
  const ScreenRect r = screenRect();
  const float along = vertical ? r.size().y : r.size().x;
  // The distance the handle can travel: a 200 pixel track with handleSize 0.2 leaves 160.
  const float free = along * (1 - std::clamp(handleSize, 0.0f, 1.0f));
  if (free <= 0) return;
  const float at = vertical ? pixel.y - r.min.y : pixel.x - r.min.x;
  const float start = value() * free;
  // A press on the handle itself changes nothing. Elsewhere the handle centres on the press: 150
  // on that track gives (150 - 20) / 160, or 0.8125.
  if (at < start || at > start + along - free) setValue((at - (along - free) * 0.5f) / free);
}

void Scrollbar::dragTo(Vec2, Vec2 delta) {
  const ScreenRect r = screenRect();
  const float free = (vertical ? r.size().y : r.size().x) * (1 - std::clamp(handleSize, 0.0f, 1.0f));
  // Dividing by the free travel keeps the handle level with the pointer: 16 pixels of 160 add 0.1.
  if (free > 0) setValue(value() + (vertical ? delta.y : delta.x) / free);
}

void Scrollbar::draw(DrawList& list, const WidgetPlace& at) const {
  const ScreenRect r = at.rect;
  list.items.push_back(rect(r, tinted(color, false, interactable)));
  const float h = std::clamp(handleSize, 0.0f, 1.0f);
  ScreenRect handle = r;
  if (vertical) {
    const float len = r.size().y * h, start = r.min.y + (r.size().y - len) * value();
    handle.min.y = start;
    handle.max.y = start + len;
  } else {
    const float len = r.size().x * h, start = r.min.x + (r.size().x - len) * value();
    handle.min.x = start;
    handle.max.x = start + len;
  }
  list.items.push_back(rect(handle, tinted(handleColor, pressed(), interactable)));
}

}  // namespace stuntline
