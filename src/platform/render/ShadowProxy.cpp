/*
 * Builds the reduced mesh in two passes. The first assigns each vertex to a grid cell, adding up
 * positions per cell and noting in a table which merged vertex it became; the second rewrites the
 * triangles through that table and drops those no longer needed. Meshes can also be joined end to
 * end by shifting indices.
 */
#include "platform/render/ShadowProxy.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace stuntline {

namespace {

// A grid cell, and for a skinned mesh the joint that moves its vertices most.
struct CellKey {
  std::int32_t x, y, z;
  std::int32_t joint;
  bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
  std::size_t operator()(const CellKey& k) const {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::int32_t v : {k.x, k.y, k.z, k.joint})
      h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

// On a tie the earlier slot wins: weights 0.5, 0.5, 0, 0 give the joint in slot 0.
int mainJoint(const VertexSkin& s) {
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (s.weights[i] > s.weights[best]) best = i;
  return s.joints[static_cast<std::size_t>(best)];
}

}  // namespace

MeshData makeShadowProxy(const MeshData& mesh, float cell) {
  // A skin that does not match the vertices one for one is ignored, and the result then has none.
  const bool skinned = !mesh.skin.empty() && mesh.skin.size() == mesh.vertices.size();
  MeshData out;
  std::unordered_map<CellKey, std::uint32_t, CellKeyHash> cells;
  std::vector<std::uint32_t> remap(mesh.vertices.size());
  std::vector<Vec3> sums;
  std::vector<float> counts;
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3 p = mesh.vertices[i].position;
    // Floor keeps cells equal across zero: with a cell of 0.5, x = -0.2 falls in cell -1 and 0.2
    // in cell 0, where truncation would put both in 0.
    const CellKey key{
        static_cast<std::int32_t>(std::floor(p.x / cell)), static_cast<std::int32_t>(std::floor(p.y / cell)),
        static_cast<std::int32_t>(std::floor(p.z / cell)), skinned ? mainJoint(mesh.skin[i]) : 0};
    // A new key takes the next free index, so sums, counts and the skin must grow together.
    const auto [it, fresh] = cells.try_emplace(key, static_cast<std::uint32_t>(sums.size()));
    if (fresh) {
      sums.push_back(Vec3(0));
      counts.push_back(0);
      // The merged vertex keeps the whole skin of the first vertex in its cell; weights are not
      // averaged.
      if (skinned) out.skin.push_back(mesh.skin[i]);
    }
    sums[it->second] += p;
    counts[it->second] += 1;
    remap[i] = it->second;
  }
  out.vertices.resize(sums.size());
  // A cell exists only once a vertex has fallen in it, so no count is zero.
  for (std::size_t v = 0; v < sums.size(); ++v) out.vertices[v].position = sums[v] / counts[v];

  // Triangles that collapsed to a line or a point go, and so do repeats (a depth pass
  // draws both faces, so a triangle and its mirror are the same).
  std::unordered_set<std::uint64_t> seen;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    std::array<std::uint32_t, 3> tri{remap[mesh.indices[t]], remap[mesh.indices[t + 1]],
                                     remap[mesh.indices[t + 2]]};
    if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
    // Sorting makes the key independent of winding: (5, 2, 9) and (9, 2, 5) both become 2, 5, 9.
    // The unsorted corners are what gets stored.
    std::array<std::uint32_t, 3> sorted = tri;
    std::sort(sorted.begin(), sorted.end());
    const std::uint64_t key = (static_cast<std::uint64_t>(sorted[0]) << 42) ^
                              (static_cast<std::uint64_t>(sorted[1]) << 21) ^ sorted[2];
    if (!seen.insert(key).second) continue;
    out.indices.insert(out.indices.end(), tri.begin(), tri.end());
  }
  return out;
}

void appendMesh(MeshData& into, const MeshData& more) {
  // Taken before the insert: with 100 vertices already there, index 3 of the added mesh becomes
  // 103.
  const auto offset = static_cast<std::uint32_t>(into.vertices.size());
  into.vertices.insert(into.vertices.end(), more.vertices.begin(), more.vertices.end());
  into.skin.insert(into.skin.end(), more.skin.begin(), more.skin.end());
  into.indices.reserve(into.indices.size() + more.indices.size());
  for (const std::uint32_t i : more.indices) into.indices.push_back(i + offset);
}

}  // namespace stuntline
