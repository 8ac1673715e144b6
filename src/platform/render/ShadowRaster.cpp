#include "platform/render/ShadowRaster.hpp"

#include <algorithm>
#include <cmath>

namespace stuntline {

void ShadowRaster::resize(glm::ivec2 size) {
  size_ = glm::max(size, glm::ivec2(0));
  depth_.assign(static_cast<std::size_t>(size_.x) * size_.y, 1.0f);
}

void ShadowRaster::clear(const glm::ivec4& rect) {
  const glm::ivec2 lo = glm::clamp(glm::ivec2(rect.x, rect.y), glm::ivec2(0), size_);
  const glm::ivec2 hi = glm::clamp(glm::ivec2(rect.z, rect.w), glm::ivec2(0), size_);
  for (int y = lo.y; y < hi.y; ++y)
    std::fill_n(depth_.begin() + static_cast<std::ptrdiff_t>(y) * size_.x + lo.x, std::max(0, hi.x - lo.x),
                1.0f);
}

namespace {

// Twice the signed area of (a, b, p): positive when p lies to the left of a -> b.
float edge(const Vec2& a, const Vec2& b, const Vec2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Whether the edge a -> b of a counter-clockwise triangle (y up) is a top or a left one:
// a top edge runs level with the inside below it, a left edge runs down.
bool topLeft(const Vec2& a, const Vec2& b) { return (a.y == b.y && b.x < a.x) || b.y < a.y; }

}  // namespace

void ShadowRaster::draw(std::span<const Vec3> clip, std::span<const std::uint32_t> indices,
                        const glm::ivec4& rect) {
  const glm::ivec2 lo = glm::clamp(glm::ivec2(rect.x, rect.y), glm::ivec2(0), size_);
  const glm::ivec2 hi = glm::clamp(glm::ivec2(rect.z, rect.w), glm::ivec2(0), size_);
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  const Vec2 scale = Vec2(size_) * 0.5f;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= clip.size() || indices[t + 1] >= clip.size() || indices[t + 2] >= clip.size()) continue;
    Vec3 v[3] = {clip[indices[t]], clip[indices[t + 1]], clip[indices[t + 2]]};
    Vec2 p[3];
    for (int i = 0; i < 3; ++i) p[i] = (Vec2(v[i]) + 1.0f) * scale;
    float area = edge(p[0], p[1], p[2]);
    if (area == 0 || !std::isfinite(area)) continue;
    if (area < 0) {  // both faces are drawn: turn a clockwise one round
      std::swap(v[1], v[2]);
      std::swap(p[1], p[2]);
      area = -area;
    }
    const int x0 = std::max(lo.x, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
    const int x1 = std::min(hi.x - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
    const int y0 = std::max(lo.y, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
    const int y1 = std::min(hi.y - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
    if (x1 < x0 || y1 < y0) continue;
    const bool tl[3] = {topLeft(p[1], p[2]), topLeft(p[2], p[0]), topLeft(p[0], p[1])};
    // Window depth, 0 at the near plane to 1 at the far one.
    const float z[3] = {v[0].z * 0.5f + 0.5f, v[1].z * 0.5f + 0.5f, v[2].z * 0.5f + 0.5f};
    for (int y = y0; y <= y1; ++y) {
      float* row = depth_.data() + static_cast<std::size_t>(y) * size_.x;
      for (int x = x0; x <= x1; ++x) {
        const Vec2 c(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float w0 = edge(p[1], p[2], c), w1 = edge(p[2], p[0], c), w2 = edge(p[0], p[1], c);
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        if ((w0 == 0 && !tl[0]) || (w1 == 0 && !tl[1]) || (w2 == 0 && !tl[2])) continue;
        const float d = (w0 * z[0] + w1 * z[1] + w2 * z[2]) / area;
        if (d < 0 || d > 1) continue;  // beyond the near or the far plane
        if (d < row[x]) row[x] = d;
      }
    }
  }
}

}  // namespace stuntline
