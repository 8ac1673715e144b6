#include "platform/render/ShadowReach.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stuntline {

std::optional<WorldBox> shadowVolume(const WorldBox& casters, float floorY, const Vec3& lightDirection,
                                     float margin) {
  const float len = glm::length(lightDirection);
  if (len < 1e-5f) return std::nullopt;
  const Vec3 dir = lightDirection / len;
  // A sun lower than about three degrees throws shadows too long to be worth bounding.
  if (dir.y > -0.05f) return std::nullopt;
  const float floor = std::min(floorY, casters.lo.y);
  const Vec3 reach = dir * ((casters.hi.y - floor) / -dir.y);  // from the casters' top to the floor
  WorldBox v{glm::min(casters.lo, casters.lo + reach), glm::max(casters.hi, casters.hi + reach)};
  v.lo.y = floor;  // nothing below the floor takes the shadow
  v.lo -= Vec3(margin);
  v.hi += Vec3(margin);
  return v;
}

std::optional<glm::ivec4> pixelsCovered(const WorldBox& box, const glm::mat4& viewProj, glm::ivec2 size) {
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 c = viewProj * glm::vec4((i & 1) ? box.hi.x : box.lo.x, (i & 2) ? box.hi.y : box.lo.y,
                                             (i & 4) ? box.hi.z : box.lo.z, 1);
    if (c.w <= 1e-4f) return std::nullopt;
    const Vec2 p = (Vec2(c) / c.w * 0.5f + 0.5f) * Vec2(size);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // A pixel of slack for the rasteriser's rounding.
  const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(lo)) - 1, glm::ivec2(0), size);
  const glm::ivec2 b = glm::clamp(glm::ivec2(glm::ceil(hi)) + 1, glm::ivec2(0), size);
  return glm::ivec4(a, b);
}

bool overlaps(const WorldBox& a, const WorldBox& b) {
  return glm::all(glm::lessThanEqual(a.lo, b.hi)) && glm::all(glm::lessThanEqual(b.lo, a.hi));
}

}  // namespace stuntline
