#include "platform/render/MeshDetail.hpp"

#include <meshoptimizer.h>

#include <cmath>
#include <numbers>

namespace stuntline {

namespace {
// Meshes with fewer triangles than this are drawn as they are: a coarser level would save
// less than the draw costs anyway.
constexpr std::size_t kLeastTriangles = 64;
// A coarser level is kept when it has at most this share of the triangles of the last kept.
constexpr float kKeepShare = 0.8f;
// The errors tried, in the mesh's own units, each twice the one before; the finest is a
// fraction of a pixel of the bike in the garage, the coarsest a hill range far behind.
constexpr float kFinestError = 0.002f;
constexpr int kTries = 9;
}  // namespace

MeshDetail makeDetailLevels(std::span<const std::uint32_t> indices, const float* positions,
                            std::size_t vertexCount, std::size_t stride) {
  MeshDetail out;
  out.indices.assign(indices.begin(), indices.end());
  out.levels.push_back({0, indices.size(), 0.0f});
  if (indices.size() / 3 < kLeastTriangles || vertexCount == 0) return out;
  // The simplifier measures its error relative to the mesh's extent.
  const float extent = meshopt_simplifyScale(positions, vertexCount, stride);
  if (!(extent > 0)) return out;
  // The open edges of a mesh stay where they are: there it meets another (the track's
  // surface its bank), and an edge moved there would open a crack onto the sky.
  // Each level is made from the last one kept, which is quicker than from the full mesh
  // (this runs while a scene loads); its error is then at most the last one's plus what
  // this step moved the surface.
  std::vector<std::uint32_t> from(indices.begin(), indices.end()), fewer(indices.size());
  float error = kFinestError;
  int stuck = 0;  // tries in a row that took nothing away
  for (int t = 0; t < kTries && stuck < 2; ++t, error *= 2) {
    const DetailLevel last = out.levels.back();
    float got = 0;
    const std::size_t n =
        meshopt_simplify(fewer.data(), from.data(), from.size(), positions, vertexCount, stride, 0,
                         (error - last.error) / extent, meshopt_SimplifyLockBorder, &got);
    if (n == 0) break;  // nothing left to draw at this distance: keep the last level
    // A mesh all of seams (flat faces, each with its own vertices) gives up nothing at
    // any error: after two tries that took nothing it is left as it is.
    stuck = n == last.count ? stuck + 1 : 0;
    if (static_cast<float>(n) > kKeepShare * static_cast<float>(last.count)) continue;
    out.levels.push_back({out.indices.size(), n, last.error + got * extent});
    out.indices.insert(out.indices.end(), fewer.begin(), fewer.begin() + static_cast<std::ptrdiff_t>(n));
    from.assign(fewer.begin(), fewer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

float pixelsPerUnit(float distance, float fieldOfViewDegrees, int screenHeight) {
  const float halfHeight = distance * std::tan(fieldOfViewDegrees * std::numbers::pi_v<float> / 360.0f);
  return halfHeight > 0 ? static_cast<float>(screenHeight) / (2 * halfHeight) : INFINITY;
}

std::size_t pickDetail(std::span<const DetailLevel> levels, float scale, float pixelsPerUnit) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < levels.size(); ++k)
    if (levels[k].error * scale * pixelsPerUnit <= kDetailPixels) best = k;
  return best;
}

}  // namespace stuntline
