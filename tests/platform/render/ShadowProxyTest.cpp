// The shadow map's stand-in for a caster: far fewer triangles for a finely made shape with
// its outline kept within a cell, slivers thinner than a cell dropped, the vertices of a
// skinned mesh merged only among those of the same joint, and stand-ins put together.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/ShadowProxy.hpp"

namespace stuntline {
namespace {

TEST(ShadowProxyTest, AFineSphereKeepsItsOutlineWithinACellOnFarFewerTriangles) {
  const MeshData sphere = makeSphere(96, 64);  // radius 0.5
  const float cell = 0.05f;
  const MeshData proxy = makeShadowProxy(sphere, cell);
  ASSERT_FALSE(proxy.indices.empty());
  EXPECT_LT(proxy.indices.size() * 4, sphere.indices.size());
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vertex& v : proxy.vertices) {
    EXPECT_NEAR(glm::length(v.position), 0.5f, cell * std::sqrt(3.0f)) << v.position.x << " " << v.position.y;
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], -0.5f, cell);
    EXPECT_NEAR(hi[axis], 0.5f, cell);
  }
  for (const std::uint32_t i : proxy.indices) ASSERT_LT(i, proxy.vertices.size());
}

TEST(ShadowProxyTest, ASliverThinnerThanACellDropsOutAndAnEmptyMeshStaysEmpty) {
  // A cylinder (radius 0.5, 2 tall) squeezed to a thread running up the middle of a column
  // of cells.
  MeshData wire = makeCylinder(12);
  for (Vertex& v : wire.vertices) v.position = v.position * Vec3(0.002f, 1, 0.002f) + Vec3(0.025f, 0, 0.025f);
  EXPECT_TRUE(makeShadowProxy(wire, 0.05f).indices.empty());
  EXPECT_TRUE(makeShadowProxy(MeshData{}, 0.05f).vertices.empty());
}

TEST(ShadowProxyTest, SkinnedVerticesMergeOnlyWithThoseOfTheSameJoint) {
  // Two boxes in the same place, one moved by joint 0 and one by joint 1: merged alone,
  // each would shrink to the same few cells; kept apart, the two limbs stay two.
  MeshData one = makeBox(), two;
  one.skin.assign(one.vertices.size(), VertexSkin{{0, 0, 0, 0}, {1, 0, 0, 0}});
  two.vertices = one.vertices;
  two.vertices.insert(two.vertices.end(), one.vertices.begin(), one.vertices.end());
  two.skin = one.skin;
  for (std::size_t i = 0; i < one.vertices.size(); ++i)
    two.skin.push_back({{2, 1, 0, 0}, {0.2f, 0.8f, 0, 0}});
  two.indices = one.indices;
  for (const std::uint32_t i : one.indices)
    two.indices.push_back(i + static_cast<std::uint32_t>(one.vertices.size()));

  const MeshData single = makeShadowProxy(one, 0.3f), both = makeShadowProxy(two, 0.3f);
  ASSERT_FALSE(single.indices.empty());
  EXPECT_EQ(both.vertices.size(), 2 * single.vertices.size());
  EXPECT_EQ(both.indices.size(), 2 * single.indices.size());
  ASSERT_EQ(both.skin.size(), both.vertices.size());
  for (std::size_t t = 0; t < both.indices.size(); t += 3) {
    const auto joint = [&](std::size_t k) { return both.skin[both.indices[t + k]].joints; };
    EXPECT_EQ(joint(0), joint(1));
    EXPECT_EQ(joint(1), joint(2));
  }
}

TEST(ShadowProxyTest, MeshesAppendedKeepTheirTrianglesOnTheirOwnVertices) {
  MeshData merged = makeShadowProxy(makeBox(), 0.1f);
  const MeshData box = merged;
  MeshData moved = makeBox();
  for (Vertex& v : moved.vertices) v.position += Vec3(5, 0, 0);
  appendMesh(merged, moved);
  ASSERT_EQ(merged.vertices.size(), box.vertices.size() + moved.vertices.size());
  ASSERT_EQ(merged.indices.size(), box.indices.size() + moved.indices.size());
  for (std::size_t i = box.indices.size(); i < merged.indices.size(); ++i)
    EXPECT_GT(merged.vertices[merged.indices[i]].position.x, 4.0f);  // the moved box's own corners
  EXPECT_TRUE(merged.skin.empty());
}

}  // namespace
}  // namespace stuntline
