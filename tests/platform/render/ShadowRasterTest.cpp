// The shadow map drawn on the CPU: a texel is covered when its centre is inside a triangle,
// with shared edges drawn once; the nearer depth wins whichever face is drawn; parts beyond
// the near or far plane and outside the rectangle asked for are left clear.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/render/ShadowRaster.hpp"

namespace stuntline {
namespace {

// Texel coordinates of an 8 x 8 map to clip space, at depth z.
Vec3 at(float x, float y, float z) { return {x / 4.0f - 1.0f, y / 4.0f - 1.0f, z}; }

int covered(const ShadowRaster& map) {
  int n = 0;
  for (int y = 0; y < map.size().y; ++y)
    for (int x = 0; x < map.size().x; ++x) n += map.at(x, y) < 1.0f;
  return n;
}

TEST(ShadowRasterTest, TwoTrianglesOfASquareCoverEachTexelOnceAtTheirDepth) {
  ShadowRaster map;
  map.resize({8, 8});
  // A square over texels 2..5 in x and y, split along its diagonal, wound both ways.
  const std::vector<Vec3> clip = {at(2, 2, 0), at(6, 2, 0), at(6, 6, 0), at(2, 6, 0)};
  const std::vector<std::uint32_t> tris = {0, 1, 2, 0, 3, 2};
  map.draw(clip, tris, {0, 0, 8, 8});
  EXPECT_EQ(covered(map), 16);
  EXPECT_FLOAT_EQ(map.at(3, 3), 0.5f);  // clip depth 0 is window depth 0.5
  EXPECT_EQ(map.at(1, 3), 1.0f);
  EXPECT_EQ(map.at(6, 3), 1.0f);
}

TEST(ShadowRasterTest, TheNearerFaceWinsAndWhatLiesBeyondThePlanesOrTheRectangleIsNotDrawn) {
  ShadowRaster map;
  map.resize({8, 8});
  const std::vector<std::uint32_t> tri = {0, 1, 2};
  const std::array<Vec3, 3> far = {at(0, 0, 0.6f), at(8, 0, 0.6f), at(0, 8, 0.6f)};
  const std::array<Vec3, 3> near = {at(0, 0, -0.6f), at(0, 8, -0.6f), at(8, 0, -0.6f)};  // the other winding
  map.draw(far, tri, {0, 0, 8, 8});
  map.draw(near, tri, {0, 0, 8, 8});
  map.draw(far, tri, {0, 0, 8, 8});
  EXPECT_FLOAT_EQ(map.at(1, 1), 0.2f);

  ShadowRaster beyond;
  beyond.resize({8, 8});
  const std::array<Vec3, 3> past = {at(0, 0, 1.5f), at(8, 0, 1.5f), at(0, 8, 1.5f)};
  beyond.draw(past, tri, {0, 0, 8, 8});
  EXPECT_EQ(covered(beyond), 0);
  beyond.draw(far, tri, {0, 0, 3, 2});
  EXPECT_EQ(covered(beyond), 6);
  beyond.clear({0, 0, 8, 1});
  EXPECT_EQ(covered(beyond), 3);
}

}  // namespace
}  // namespace stuntline
