// Levels of detail: a coarser level draws fewer triangles over the same surface, a small
// mesh keeps only its own, and a draw takes the coarsest level that stays within half a
// pixel of the full mesh at its distance on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/Mesh.hpp"
#include "platform/render/MeshDetail.hpp"

namespace stuntline {
namespace {

MeshDetail levelsOf(const MeshData& m) {
  return makeDetailLevels(m.indices, &m.vertices[0].position.x, m.vertices.size(), sizeof(Vertex));
}

// A flat square one unit across in x-z made of n x n quads sharing their vertices.
MeshData grid(int n) {
  MeshData m;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      m.vertices.push_back(
          {Vec3(x / float(n), 0, z / float(n)), Vec3(0, 1, 0), Vec2(x / float(n), z / float(n))});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const auto at = [&](int dx, int dz) { return static_cast<std::uint32_t>((z + dz) * (n + 1) + x + dx); };
      m.indices.insert(m.indices.end(), {at(0, 0), at(0, 1), at(1, 1), at(0, 0), at(1, 1), at(1, 0)});
    }
  return m;
}

float area(const MeshData& m, const MeshDetail& d, const DetailLevel& level) {
  float sum = 0;
  for (std::size_t k = level.first; k < level.first + level.count; k += 3) {
    const Vec3 a = m.vertices[d.indices[k]].position, b = m.vertices[d.indices[k + 1]].position,
               c = m.vertices[d.indices[k + 2]].position;
    sum += glm::length(glm::cross(b - a, c - a)) / 2;
  }
  return sum;
}

TEST(MeshDetailTest, AFlatGridIsDrawnWithFarFewerTrianglesOverTheSameAreaAndItsEdgesWhereTheyWere) {
  const MeshData m = grid(16);
  const MeshDetail d = levelsOf(m);
  ASSERT_GE(d.levels.size(), 2u);
  EXPECT_EQ(d.levels[0].count, m.indices.size());
  EXPECT_EQ(d.levels[0].error, 0.0f);
  const DetailLevel& coarsest = d.levels.back();
  // Its 64 border vertices stay, with about as many triangles between them: an eighth.
  EXPECT_LT(coarsest.count, m.indices.size() / 6);
  EXPECT_LT(coarsest.error, 1e-4f);  // flat stays flat
  for (const DetailLevel& level : d.levels) EXPECT_NEAR(area(m, d, level), 1.0f, 1e-4f);
}

TEST(MeshDetailTest, ASphereGetsLevelsOfFewerTrianglesAndLargerErrorsEachWithinItsOwnVertices) {
  const MeshData m = makeSphere(64, 48);
  const MeshDetail d = levelsOf(m);
  ASSERT_GE(d.levels.size(), 3u);
  for (std::size_t k = 1; k < d.levels.size(); ++k) {
    EXPECT_LT(d.levels[k].count, d.levels[k - 1].count);
    EXPECT_GT(d.levels[k].error, d.levels[k - 1].error);
    EXPECT_EQ(d.levels[k].count % 3, 0u);
    EXPECT_EQ(d.levels[k].first, d.levels[k - 1].first + d.levels[k - 1].count);
  }
  for (std::uint32_t i : d.indices) EXPECT_LT(i, m.vertices.size());
  // The finest coarser level is a fraction of a millimetre off a sphere a metre across.
  EXPECT_LT(d.levels[1].error, 0.003f);
}

TEST(MeshDetailTest, ASmallMeshKeepsOnlyItsOwnTriangles) {
  const MeshData m = makeBox();
  const MeshDetail d = levelsOf(m);
  ASSERT_EQ(d.levels.size(), 1u);
  EXPECT_EQ(d.indices, m.indices);
}

TEST(MeshDetailTest, PixelsPerUnitFollowTheViewsHeight) {
  // 8 m from a 60-degree view 720 pixels tall: 9.24 m across the screen's height.
  EXPECT_NEAR(pixelsPerUnit(8, 60, 720), 720 / (16 * std::tan(0.5236f)), 1e-3f);
  EXPECT_NEAR(pixelsPerUnit(16, 60, 720), pixelsPerUnit(8, 60, 720) / 2, 1e-3f);
}

TEST(MeshDetailTest, TheCoarsestLevelWithinHalfAPixelIsPicked) {
  const std::vector<DetailLevel> levels = {{0, 300, 0}, {300, 150, 0.01f}, {450, 60, 0.04f}};
  struct Case {
    float scale, pixelsPerUnit;
    std::size_t level;
  };
  for (const Case& c : std::vector<Case>{
           {1, 100, 0},   // 1 px off at level 1
           {1, 50, 1},    // 0.5 px: just within
           {1, 20, 1},    // level 2 0.8 px off
           {1, 10, 2},    // 0.4 px
           {2, 10, 1},    // twice the size: level 2 0.8 px off
           {1, 1e6f, 0},  // right at the eye
       })
    EXPECT_EQ(pickDetail(levels, c.scale, c.pixelsPerUnit), c.level) << c.scale << " " << c.pixelsPerUnit;
  EXPECT_EQ(pickDetail(std::vector<DetailLevel>{{0, 30, 0}}, 1, 0.001f), 0u);
}

}  // namespace
}  // namespace stuntline
