// Scenery that stands still, merged: the flat-coloured, untextured, unskinned meshes that
// take no shadow (trees, rocks, hills) are put into the world once, with their colours,
// into a few chunks side by side along the track, so that a frame draws each chunk in one
// call instead of every mesh of every tree in its own, and a chunk out of the view is
// skipped whole. The chunks are made again only when what they hold changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Math.hpp"
#include "platform/render/RenderDevice.hpp"

namespace stuntline {

struct BatchVertex {
  Vec3 position;  // in the world
  Vec3 normal;    // in the world, of unit length
  Vec4 color;
};

struct BatchChunk {
  std::vector<BatchVertex> vertices;
  std::vector<std::uint32_t> indices;
  Vec3 centre{0, 0, 0};  // a sphere round the vertices
  float radius = 0;
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};  // and the box round them
};

// Whether an item is drawn merged: untextured, not tiled, not skinned, taking no shadow.
bool batchable(const FrameScene::MeshItem& item);

// A digest of every batchable item's mesh, place and colour: the chunks are made anew when
// it changes.
std::uint64_t batchKey(const std::vector<FrameScene::MeshItem>& items);

// The batchable items in chunks `cell` metres wide along x (items wider than a chunk go
// into chunks ten times as wide), each item's triangles in the order the items come. Items
// whose centre stands `farBehind` or more behind the track (z, away from the camera) have
// chunks of their own: seen from far off they are drawn with fewer triangles, which a
// chunk reaching to the track could not be.
inline constexpr float kFarBehind = 100;
std::vector<BatchChunk> mergeStatic(const std::vector<FrameScene::MeshItem>& items, float cell);

}  // namespace stuntline
