/*
 * Merges still meshes into world-space chunks by their place along x. The same test, batchable,
 * picks the items for batchKey and for mergeStatic, so the digest covers exactly the items the
 * chunks hold. mergeStatic moves an item's vertices into the world, finds its chunk from the box
 * round them, appends them there, and measures the chunks once all items are in.
 */
#include "platform/render/StaticBatch.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <map>
#include <tuple>
#include <utility>

namespace stuntline {

namespace {
// 64-bit FNV-1a over the bytes in order; h carries the running digest from one call to the next.
void digest(std::uint64_t& h, const void* data, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}
}  // namespace

bool batchable(const FrameScene::MeshItem& item) {
  return item.mesh && !item.mesh->indices.empty() && item.mesh->skin.empty() && !item.receiveShadows &&
         item.texture.empty() && item.tiling <= 0 && !(item.joints && item.jointCount > 0);
}

std::uint64_t batchKey(const std::vector<FrameScene::MeshItem>& items) {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto& m : items) {
    if (!batchable(m)) continue;
    const MeshData* mesh = m.mesh.get();
    // The mesh counts by its address, not by its vertices.
    digest(h, &mesh, sizeof mesh);
    digest(h, glm::value_ptr(m.model), 16 * sizeof(float));
    digest(h, &m.color, sizeof m.color);
  }
  return h;
}

std::vector<BatchChunk> mergeStatic(const std::vector<FrameScene::MeshItem>& items, float cell) {
  std::vector<BatchChunk> chunks;
  std::map<std::tuple<bool, bool, long>, std::size_t> where;  // (far, wide, cell) -> chunk
  std::vector<std::pair<Vec3, Vec3>> bounds;                  // each chunk's box
  for (const auto& m : items) {
    if (!batchable(m)) continue;
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(m.model)));
    const Vec4 colour(m.color.r, m.color.g, m.color.b, m.color.a);
    std::vector<BatchVertex> placed;
    placed.reserve(m.mesh->vertices.size());
    Vec3 lo(0), hi(0);
    for (const Vertex& v : m.mesh->vertices) {
      const Vec3 p(m.model * glm::vec4(v.position, 1));
      const Vec3 n = normalMat * v.normal;
      placed.push_back({p, glm::length(n) > 0 ? glm::normalize(n) : n, colour});
      // The first vertex sets the box; growing it from zero would stretch it to the world's
      // origin.
      lo = placed.size() == 1 ? p : glm::min(lo, p);
      hi = placed.size() == 1 ? p : glm::max(hi, p);
    }
    const bool wide = hi.x - lo.x > cell;
    // With a cell of 40, an item from x 90 to 110 has its centre at 100 and lands in cell 2; one
    // from 300 to 400 is wide, and 350 / 400 puts it in wide cell 0.
    const float width = wide ? cell * 10 : cell;
    const bool far = (lo.z + hi.z) * 0.5f >= kFarBehind;
    const auto key = std::make_tuple(far, wide, static_cast<long>(std::floor((lo.x + hi.x) * 0.5f / width)));
    auto [it, fresh] = where.try_emplace(key, chunks.size());
    if (fresh) {
      chunks.emplace_back();
      bounds.emplace_back(lo, hi);
    }
    BatchChunk& c = chunks[it->second];
    auto& box = bounds[it->second];
    box.first = glm::min(box.first, lo);
    box.second = glm::max(box.second, hi);
    // Indices count from the item's own first vertex: in a chunk already holding 24 vertices,
    // index 5 becomes 29.
    const auto base = static_cast<std::uint32_t>(c.vertices.size());
    c.vertices.insert(c.vertices.end(), placed.begin(), placed.end());
    for (const std::uint32_t i : m.mesh->indices) c.indices.push_back(base + i);
  }
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    BatchChunk& c = chunks[i];
    c.lo = bounds[i].first;
    c.hi = bounds[i].second;
    c.centre = (c.lo + c.hi) * 0.5f;
    for (const BatchVertex& v : c.vertices)
      c.radius = std::max(c.radius, glm::distance(v.position, c.centre));
  }
  return chunks;
}

}  // namespace stuntline
