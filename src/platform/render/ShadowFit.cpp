#include "platform/render/ShadowFit.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace stuntline {

namespace {
// The sun's box is centred on a point this far ahead of the camera, reaches kHalfBox either
// side of it, and sees from kSunBack before it along the rays, kSunNear to kSunFar deep.
constexpr float kFocusAhead = 18.0f;
constexpr float kSunBack = 80.0f;
constexpr float kSunNear = 1.0f, kSunFar = 160.0f;
constexpr float kHalfBox = 35.0f;

int roundUpToStep(float texels) {
  const int steps = static_cast<int>(std::ceil(texels / static_cast<float>(kShadowMapStep)));
  return std::clamp(steps * kShadowMapStep, kShadowMapStep, kShadowMapMax);
}
}  // namespace

ShadowFit fitShadow(const ShadowView& v) {
  const Vec3 lightDir =
      glm::normalize(glm::length(v.lightDirection) > 1e-5f ? v.lightDirection : Vec3(0, -1, 0));
  const Vec3 fwd = v.rotation * Vec3(0, 0, 1), up = v.rotation * Vec3(0, 1, 0),
             right = v.rotation * Vec3(1, 0, 0);
  const Vec3 focus = v.eye + fwd * kFocusAhead;
  const Vec3 lightUp = std::abs(lightDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // The sun's view turns the world without moving it, so whole texels stay put in the world.
  const glm::mat4 lightView = glm::lookAtLH(Vec3(0), lightDir, lightUp);
  const glm::vec4 focusInLight = lightView * glm::vec4(focus, 1);

  // The camera's view from its near plane out to the shadow distance, seen from the sun.
  const float tanHalf = std::tan(glm::radians(v.fieldOfView) * 0.5f);
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const float d : {v.nearClip, kShadowDistance}) {
    const float h = d * tanHalf, w = h * v.aspect;
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        const Vec3 corner = v.eye + fwd * d + right * (sx * w) + up * (sy * h);
        const glm::vec4 l = lightView * glm::vec4(corner, 1);
        lo = glm::min(lo, Vec2(l.x, l.y));
        hi = glm::max(hi, Vec2(l.x, l.y));
      }
  }
  // Never more than the sun's box around the focus.
  const Vec2 f(focusInLight.x, focusInLight.y);
  lo = glm::clamp(lo, f - kHalfBox, f + kHalfBox);
  hi = glm::clamp(hi, f - kHalfBox, f + kHalfBox);

  ShadowFit fit;
  fit.mapSize = glm::max(
      glm::ivec2(roundUpToStep((hi.x - lo.x) / kShadowTexel), roundUpToStep((hi.y - lo.y) / kShadowTexel)),
      glm::min(v.mapSize, glm::ivec2(kShadowMapMax)));
  const Vec2 half = Vec2(fit.mapSize) * (kShadowTexel * 0.5f);
  // The box's centre on whole texels of the sun's view, so that edges do not crawl.
  const Vec2 centre = glm::round((lo + hi) * 0.5f / kShadowTexel) * kShadowTexel;
  // Depth as from a sun placed kSunBack before the focus.
  const float sunDepth = focusInLight.z - kSunBack;
  fit.lightViewProj = glm::orthoLH_NO(centre.x - half.x, centre.x + half.x, centre.y - half.y,
                                      centre.y + half.y, sunDepth + kSunNear, sunDepth + kSunFar) *
                      lightView;
  return fit;
}

}  // namespace stuntline
