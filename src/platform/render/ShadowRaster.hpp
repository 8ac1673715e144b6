// The sun's shadow map drawn on the CPU: the casters (the bike and its rider, as their
// lighter stand-ins) are a few thousand small triangles over a few thousand texels, which
// a plain loop draws in a fraction of a millisecond. Drawn by the GPU they were a second
// pass a frame, and on a software rasteriser every pass wakes and waits for all of its
// threads, which cost more than the triangles themselves. The map is then sent up as a
// texture, only the texels that changed.
//
// The rules are OpenGL's for an orthographic view: a texel is covered when its centre is
// inside the triangle (on an edge only for a top or left edge), its depth is the plane's
// at the centre, window depth 0 to 1, kept when less than what is there; parts beyond
// the near and far planes are not drawn. Both faces are drawn.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "core/Math.hpp"

namespace stuntline {

class ShadowRaster {
 public:
  // A map of `size` texels, all clear (depth 1).
  void resize(glm::ivec2 size);
  glm::ivec2 size() const { return size_; }

  // Texels x0 <= x < x1, y0 <= y < y1 (within the map) set clear again.
  void clear(const glm::ivec4& rect);

  // Triangles (three indices each) of points in the map's clip space (x and y -1 to 1
  // across the map, z -1 at the near plane to 1 at the far one), drawn inside `rect`.
  void draw(std::span<const Vec3> clip, std::span<const std::uint32_t> indices, const glm::ivec4& rect);

  // The texels (x0, y0, x1, y1, ends excluded) within the map that points in clip space
  // can cover, a texel wider each way for rounding; empty when none are on the map.
  glm::ivec4 texelsOf(std::span<const Vec3> clip) const;

  float at(int x, int y) const { return depth_[static_cast<std::size_t>(y) * size_.x + x]; }
  // Row-major from the bottom row, `size().x` texels a row.
  const float* texels() const { return depth_.data(); }

 private:
  glm::ivec2 size_{0, 0};
  std::vector<float> depth_;
};

}  // namespace stuntline
