/*
 * Scales a canvas to the screen and ties it to the interface service: it enrolls on becoming live,
 * and the service then calls fit during its layout walk.
 */
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "core/Engine.hpp"
#include "core/SceneObject.hpp"
#include "platform/ui/InterfaceService.hpp"

namespace stuntline {

float Canvas::scaleFor(int screenWidth, int screenHeight) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Averaging logarithms gives a geometric mean: at 960 by 1080 against 1920 by 1080 with match
  // 0.5, ratios 0.5 and 1 give about 0.707.
  const double w = std::log(std::max(1, screenWidth) / double(referenceResolution.x));
  const double h = std::log(std::max(1, screenHeight) / double(referenceResolution.y));
  return static_cast<float>(std::exp((1 - m) * w + m * h));
}

void Canvas::fit(int screenWidth, int screenHeight) {
  const float s = scaleFor(screenWidth, screenHeight);
  const Vec3 z = transform().localScale();
  // Writes only when the scale differs, so an unchanged screen leaves the transform untouched.
  if (z.x != s || z.y != s) transform().setLocalScale({s, s, 1});
}

void Canvas::onBecameLive() {
  if (auto* ui = engine().service<InterfaceService>()) ui->enroll(*this);
}
void Canvas::onBecameDormant() {
  if (auto* ui = engine().service<InterfaceService>()) ui->withdraw(*this);
}

}  // namespace stuntline
