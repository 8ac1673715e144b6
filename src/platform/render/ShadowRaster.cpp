#include "platform/render/ShadowRaster.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

glm::ivec4 ShadowRaster::texelsOf(std::span<const Vec3> clip) const {
  if (clip.empty()) return glm::ivec4(0);
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vec3& c : clip) {
    const Vec2 t = (Vec2(c) + 1.0f) * 0.5f * Vec2(size_);
    lo = glm::min(lo, t);
    hi = glm::max(hi, t);
  }
  const glm::vec2 limit(size_);
  lo = glm::clamp(glm::floor(lo) - 1.0f, glm::vec2(0), limit);  // clamped as floats: far points stay finite
  hi = glm::clamp(glm::ceil(hi) + 1.0f, glm::vec2(0), limit);
  return {glm::ivec2(lo), glm::ivec2(hi)};
}

namespace {

// Twice the signed area of (a, b, p): positive when p lies to the left of a -> b.
float edge(const Vec2& a, const Vec2& b, const Vec2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Whether the edge a -> b of a counter-clockwise triangle (y up) is a top or a left one:
// a top edge runs level with the inside below it, a left edge runs down.
bool topLeft(const Vec2& a, const Vec2& b) { return (a.y == b.y && b.x < a.x) || b.y < a.y; }
float edgeLeast(const Vec2& a, const Vec2& b) {
  return topLeft(a, b) ? 0.0f : std::numeric_limits<float>::denorm_min();
}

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
    // Each edge function w = a x + b y + c, positive inside.
    const Vec2* ends[3][2] = {{&p[1], &p[2]}, {&p[2], &p[0]}, {&p[0], &p[1]}};
    float a[3], b[3], c[3];
    for (int e = 0; e < 3; ++e) {
      const Vec2& s = *ends[e][0];
      const Vec2& d = *ends[e][1];
      a[e] = -(d.y - s.y);
      b[e] = d.x - s.x;
      c[e] = -(a[e] * s.x + b[e] * s.y);
    }
    // A top or left edge takes the texel centres on it (w >= 0), the others only those
    // strictly inside (w > 0, that is w at least the smallest float above zero).
    const float least[3] = {edgeLeast(p[1], p[2]), edgeLeast(p[2], p[0]), edgeLeast(p[0], p[1])};
    // Window depth, 0 at the near plane to 1 at the far one, as a plane over the map.
    const float z[3] = {v[0].z * 0.5f + 0.5f, v[1].z * 0.5f + 0.5f, v[2].z * 0.5f + 0.5f};
    const float za = (a[0] * z[0] + a[1] * z[1] + a[2] * z[2]) / area;
    const float zb = (b[0] * z[0] + b[1] * z[1] + b[2] * z[2]) / area;
    const float zc = (c[0] * z[0] + c[1] * z[1] + c[2] * z[2]) / area;
    // Most triangles span a few texels: their rows are tested whole; a wider one's rows
    // only across where its edges cross them.
    const bool narrow = x1 - x0 < 8;
    const float inverse[3] = {a[0] != 0 ? 1 / a[0] : 0, a[1] != 0 ? 1 / a[1] : 0, a[2] != 0 ? 1 / a[2] : 0};
    for (int y = y0; y <= y1; ++y) {
      const float cy = static_cast<float>(y) + 0.5f;
      // The row's span inside all three edges, a texel wider at each end for rounding
      // (the test below settles those), so that a long thin triangle costs its length.
      int from = x0, to = x1;
      for (int e = 0; !narrow && e < 3 && from <= to; ++e) {
        const float k = b[e] * cy + c[e];
        if (a[e] == 0) {
          if (k < 0) from = to + 1;  // a level edge the row lies outside of
          continue;
        }
        // Where the edge crosses the row, in texels, kept to the box before it is counted.
        const float cross =
            std::clamp(-k * inverse[e] - 0.5f, static_cast<float>(x0 - 2), static_cast<float>(x1 + 2));
        if (!std::isfinite(cross)) continue;
        if (a[e] > 0)
          from = std::max(from, static_cast<int>(std::floor(cross)) - 1);
        else
          to = std::min(to, static_cast<int>(std::ceil(cross)) + 1);
      }
      if (from > to) continue;
      float* row = depth_.data() + static_cast<std::size_t>(y) * size_.x + from;
      const float cx = static_cast<float>(from) + 0.5f;
      const float w0 = a[0] * cx + b[0] * cy + c[0], w1 = a[1] * cx + b[1] * cy + c[1],
                  w2 = a[2] * cx + b[2] * cy + c[2];
      const float d0 = za * cx + zb * cy + zc;
      // No branches: a texel is inside when each edge function reaches its least value,
      // and only there, between the near and far planes and nearer than what is there,
      // does the depth go in.
      for (int i = 0; i <= to - from; ++i) {
        const float fi = static_cast<float>(i);
        const float d = d0 + za * fi;
        const bool in = (w0 + a[0] * fi >= least[0]) & (w1 + a[1] * fi >= least[1]) &
                        (w2 + a[2] * fi >= least[2]) & (d >= 0) & (d <= 1) & (d < row[i]);
        row[i] = in ? d : row[i];
      }
    }
  }
}

}  // namespace stuntline
