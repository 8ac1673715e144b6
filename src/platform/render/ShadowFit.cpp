#include "platform/render/ShadowFit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <vector>

namespace stuntline {

namespace {
// The sun's box is centred on a point this far ahead of the camera, reaches kHalfBox either
// side of it, and sees from kSunBack before it along the rays, kSunNear to kSunFar deep.
constexpr float kFocusAhead = 18.0f;
constexpr float kSunBack = 80.0f;
constexpr float kSunNear = 1.0f, kSunFar = 160.0f;
constexpr float kHalfBox = 35.0f;

using Polygon = std::vector<Vec3>;

// The part of a convex polygon on the inside (positive side) of a plane.
Polygon clipped(const Polygon& poly, const glm::vec4& plane) {
  Polygon out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vec3& a = poly[i];
    const Vec3& b = poly[(i + 1) % poly.size()];
    const float da = glm::dot(Vec3(plane), a) + plane.w, db = glm::dot(Vec3(plane), b) + plane.w;
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// The corners of what a box and a convex volume (its planes, inside positive) share: the
// box's faces cut to the volume, and the volume's corners that lie inside the box.
std::vector<Vec3> shared(const WorldBox& box, const std::array<glm::vec4, 6>& planes,
                         const std::array<Vec3, 8>& corners) {
  std::vector<Vec3> points;
  const Vec3 &lo = box.lo, &hi = box.hi;
  const Polygon faces[6] = {{{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}},
                            {{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}},
                            {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}},
                            {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}},
                            {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}},
                            {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}};
  for (const Polygon& face : faces) {
    Polygon p = face;
    for (const glm::vec4& plane : planes) {
      p = clipped(p, plane);
      if (p.empty()) break;
    }
    points.insert(points.end(), p.begin(), p.end());
  }
  for (const Vec3& c : corners)
    if (glm::all(glm::greaterThanEqual(c, lo)) && glm::all(glm::lessThanEqual(c, hi))) points.push_back(c);
  return points;
}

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
  std::array<Vec3, 8> corners;
  std::size_t n = 0;
  for (const float d : {v.nearClip, kShadowDistance}) {
    const float h = d * tanHalf, w = h * v.aspect;
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) corners[n++] = v.eye + fwd * d + right * (sx * w) + up * (sy * h);
  }
  std::vector<Vec3> seen(corners.begin(), corners.end());
  if (v.receivers) {
    // The view's side planes, inside positive: each through the eye, leaning out by the
    // half angle (x) or the half angle widened by the aspect (y).
    const float tanSide = tanHalf * v.aspect;
    const std::array<glm::vec4, 6> planes = {glm::vec4(glm::normalize(fwd * tanSide + right), 0),
                                             glm::vec4(glm::normalize(fwd * tanSide - right), 0),
                                             glm::vec4(glm::normalize(fwd * tanHalf + up), 0),
                                             glm::vec4(glm::normalize(fwd * tanHalf - up), 0),
                                             glm::vec4(fwd, 0),
                                             glm::vec4(-fwd, 0)};
    std::array<glm::vec4, 6> placed = planes;
    for (std::size_t i = 0; i < 4; ++i) placed[i].w = -glm::dot(Vec3(planes[i]), v.eye);
    placed[4].w = -glm::dot(fwd, v.eye + fwd * v.nearClip);
    placed[5].w = glm::dot(fwd, v.eye + fwd * kShadowDistance);
    seen = shared(*v.receivers, placed, corners);
  }
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vec3& p : seen) {
    const glm::vec4 l = lightView * glm::vec4(p, 1);
    lo = glm::min(lo, Vec2(l.x, l.y));
    hi = glm::max(hi, Vec2(l.x, l.y));
  }
  if (seen.empty()) lo = hi = Vec2(focusInLight.x, focusInLight.y);  // nothing in view takes a shadow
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
