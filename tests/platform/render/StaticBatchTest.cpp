// Still scenery merged into chunks: the flat-coloured meshes that take no shadow go into the
// world with their colours, near ones into one chunk and far ones into another; textured,
// tiled and shadowed items are left to be drawn on their own; and the digest that says when
// to merge again follows every place and colour.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "platform/render/StaticBatch.hpp"

namespace stuntline {
namespace {

std::shared_ptr<const MeshData> triangle() {
  MeshData m;
  m.vertices = {
      {{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{1, 0, 0}, {0, 0, -1}, {1, 0}}, {{0, 1, 0}, {0, 0, -1}, {0, 1}}};
  m.indices = {0, 1, 2};
  return std::make_shared<const MeshData>(std::move(m));
}

FrameScene::MeshItem scenery(const std::shared_ptr<const MeshData>& mesh, Vec3 at, Color c) {
  FrameScene::MeshItem item;
  item.mesh = mesh;
  item.model = glm::scale(glm::translate(glm::mat4(1), at), Vec3(2));
  item.color = c;
  item.receiveShadows = false;
  return item;
}

TEST(StaticBatch, StillSceneryMergesIntoChunksInTheWorld) {
  const auto mesh = triangle();
  std::vector<FrameScene::MeshItem> items = {scenery(mesh, {0, 0, 10}, {1, 0, 0, 1}),
                                             scenery(mesh, {5, 0, 10}, {0, 1, 0, 1}),
                                             scenery(mesh, {500, 0, 10}, {0, 0, 1, 1})};
  FrameScene::MeshItem textured = scenery(mesh, {1, 0, 10}, {});
  textured.texture = "textures/world/grass.png";
  FrameScene::MeshItem tiled = scenery(mesh, {1, 0, 10}, {});
  tiled.tiling = 2;
  FrameScene::MeshItem shadowed = scenery(mesh, {1, 0, 10}, {});
  shadowed.receiveShadows = true;
  for (const auto& item : {textured, tiled, shadowed}) {
    EXPECT_FALSE(batchable(item));
    items.push_back(item);
  }

  const std::vector<BatchChunk> chunks = mergeStatic(items, 40);
  ASSERT_EQ(chunks.size(), 2u);
  const BatchChunk& near = chunks[0];
  ASSERT_EQ(near.vertices.size(), 6u);
  EXPECT_EQ(near.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(near.vertices[1].position, Vec3(2, 0, 10));  // scaled and moved
  EXPECT_EQ(near.vertices[4].position, Vec3(7, 0, 10));
  EXPECT_FLOAT_EQ(glm::length(near.vertices[0].normal), 1.0f);
  EXPECT_EQ(near.vertices[0].color, Vec4(1, 0, 0, 1));
  EXPECT_EQ(near.vertices[3].color, Vec4(0, 1, 0, 1));
  for (const BatchVertex& v : near.vertices)
    EXPECT_LE(glm::distance(v.position, near.centre), near.radius + 1e-4f);
  EXPECT_EQ(chunks[1].vertices[0].position, Vec3(500, 0, 10));

  // The digest changes with a place or a colour, and not with what is not merged.
  const std::uint64_t key = batchKey(items);
  auto moved = items;
  moved[1].model = glm::translate(moved[1].model, Vec3(0.001f, 0, 0));
  EXPECT_NE(batchKey(moved), key);
  auto tinted = items;
  tinted[2].color.g = 0.5f;
  EXPECT_NE(batchKey(tinted), key);
  auto other = items;
  other[3].model = glm::translate(other[3].model, Vec3(3, 0, 0));
  EXPECT_EQ(batchKey(other), key);
}

}  // namespace
}  // namespace stuntline
