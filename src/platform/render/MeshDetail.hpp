// Levels of detail of a triangle mesh, for drawing fewer triangles where the screen cannot
// show them. The software renderer's frame is bound by the triangles it sets up, and a
// model authored to be looked at closely (the bike in the garage) is a few hundred pixels
// across when ridden, while scenery far behind the track is a few dozen. Each coarser level
// is the same vertices with fewer triangles, simplified no further than a given distance
// from the surface; a draw takes the coarsest level whose distance, seen from where the
// mesh stands, stays under half a pixel, so the picture is the same to the pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace stuntline {

// Indices [first, first + count) of `MeshDetail::indices`; `error` is the furthest the
// level's surface stands from the full mesh's, in the mesh's own units (0 for the full one).
struct DetailLevel {
  std::size_t first = 0;
  std::size_t count = 0;
  float error = 0;
};

struct MeshDetail {
  std::vector<std::uint32_t> indices;  // every level's triangles, the full mesh's first
  std::vector<DetailLevel> levels;     // finest first; at least the full mesh
};

// The levels of a mesh of `vertexCount` vertices whose positions (three floats) start at
// `positions` and lie `stride` bytes apart. A level is kept only when it has clearly fewer
// triangles than the one before; small meshes keep only their full level. Vertices that
// share a position but not their normal or texture coordinates stay a seam, and the open
// edges of the mesh stay as they are.
MeshDetail makeDetailLevels(std::span<const std::uint32_t> indices, const float* positions,
                            std::size_t vertexCount, std::size_t stride);

// The most a level may stand off the surface on the screen, in pixels.
inline constexpr float kDetailPixels = 0.5f;

// Pixels a length of one unit covers on a screen `screenHeight` pixels tall with a vertical
// field of view `fieldOfViewDegrees`, at `distance` in front of the eye.
float pixelsPerUnit(float distance, float fieldOfViewDegrees, int screenHeight);

// The index of the coarsest level whose error, scaled by `scale` (the mesh's size in the
// world per unit of its own) and seen at `pixelsPerUnit`, is at most kDetailPixels.
std::size_t pickDetail(std::span<const DetailLevel> levels, float scale, float pixelsPerUnit);

}  // namespace stuntline
