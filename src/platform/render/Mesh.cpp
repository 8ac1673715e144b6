/*
 * Builds vertex and index lists for the primitive shapes and for strips that follow a line of
 * points. Flat faces go through quad and round bodies through lathe, which turns a profile about
 * y, while cap closes the cylinder's ends. Both quad and cap offset their indices by the vertices
 * already in the mesh, so parts can be added one after another. Triangle order and stored normals
 * are written separately and have to agree, so a change to a corner list or an index pattern must
 * keep both facing the same way.
 */
#include "platform/render/Mesh.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

namespace stuntline {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Corners must come counter-clockwise as seen from the side n points to, since n is stored as
// given and not worked out from them. The split runs along the diagonal from a to c.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {1, 0}});
  m.vertices.push_back({c, n, {1, 1}});
  m.vertices.push_back({d, n, {0, 1}});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// A surface of revolution about y from a profile of (radius, y) points, bottom to top.
MeshData lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
  // Needs at least two rows and one segment, because v and the angle are divided by those counts,
  // and one normal for each profile point.
  MeshData m;
  const int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    // The last column repeats the first one's place with u = 1 instead of 0, so the texture does
    // not run backwards across the seam. Two rows with 24 segments make 50 vertices.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      m.vertices.push_back({{profile[r].x * c, profile[r].y, profile[r].x * sn},
                            glm::normalize(Vec3(normals[r].x * c, normals[r].y, normals[r].x * sn)),
                            {static_cast<float>(s) / segments, static_cast<float>(r) / (rows - 1)}});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t i = static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
      // Up a row, then on to the next angle, is counter-clockwise from outside only while the
      // profile climbs; a profile given top to bottom would turn the surface inside out.
      for (std::uint32_t k : {i, i + stride, i + 1, i + 1, i + stride, i + stride + 1})
        m.indices.push_back(k);
    }
  }
  return m;
}

void cap(MeshData& m, float y, float radius, int segments, bool up) {
  const auto centre = static_cast<std::uint32_t>(m.vertices.size());
  const Vec3 n(0, up ? 1 : -1, 0);
  // The cap has its own rim vertices because its normal is vertical; sharing the wall's would
  // shade the sharp edge as if it were rounded.
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                          n,
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s), b = a + 1;
    // Growing angles run from +x towards +z, which is clockwise seen from above, so the upper cap
    // takes b before a.
    if (up) {
      for (std::uint32_t k : {centre, b, a}) m.indices.push_back(k);
    } else {
      for (std::uint32_t k : {centre, a, b}) m.indices.push_back(k);
    }
  }
}
}  // namespace

MeshData makeBox() {
  MeshData m;
  const float h = 0.5f;
  quad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  quad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  quad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  quad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  quad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  quad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  return m;
}

MeshData makeDisc(int segments) {
  MeshData m;
  const Vec3 n(0, 0, -1);
  m.vertices.push_back({{0, 0, 0}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({{0.5f * std::cos(a), 0.5f * std::sin(a), 0},
                          n,
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  // Wound as the box's -z face is, so the disc shows to a camera looking along +z.
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t a = 1 + static_cast<std::uint32_t>(s), b = a + 1;
    for (std::uint32_t k : {0u, b, a}) m.indices.push_back(k);
  }
  return m;
}

MeshData makeQuad() {
  MeshData m;
  quad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1});
  return m;
}

MeshData makeCylinder(int segments) {
  MeshData m = lathe({{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, segments);
  cap(m, 1, 0.5f, segments, true);
  cap(m, -1, 0.5f, segments, false);
  return m;
}

MeshData makeSphere(int segments, int rings) {
  std::vector<Vec2> profile, normals;
  for (int r = 0; r <= rings; ++r) {
    // The angle climbs from -90 to 90 degrees: with 16 rings, row 8 is the equator, radius 0.5 at
    // y = 0. At the poles the radius shrinks to about zero.
    const float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  return lathe(profile, normals, segments);
}

MeshData makeCapsule(int segments, int rings) {
  std::vector<Vec2> profile, normals;
  for (int r = 0; r <= rings; ++r) {  // lower half sphere, centred at y = -0.5
    const float a = -kPi / 2 + kPi / 2 * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  // Angle 0 comes twice, ending the lower half at y = -0.5 and starting this one at y = 0.5; lathe
  // joins those two rows into the straight wall.
  for (int r = 0; r <= rings; ++r) {  // upper half, centred at y = 0.5
    const float a = kPi / 2 * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  return lathe(profile, normals, segments);
}

MeshData makeRibbon(const std::vector<Vec3>& points, float width, float depth) {
  MeshData m;
  if (points.size() < 2) return m;
  const float half = width / 2;
  float along = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // An inner point takes its direction from both neighbours, which smooths the normal over a
    // bend; an end point has just one neighbour to use.
    const Vec3 prev = points[i == 0 ? 0 : i - 1], next = points[i + 1 < points.size() ? i + 1 : i];
    Vec3 dir = next - prev;
    // Coinciding neighbours leave no direction, and normalising a zero vector would put NaN in the
    // normals.
    if (glm::length(dir) < 1e-6f) dir = Vec3(1, 0, 0);
    const Vec3 across(0, 0, 1);
    Vec3 up = glm::cross(across, glm::normalize(dir));
    // A line running along z is parallel to across, so the cross product vanishes and straight up
    // stands in.
    if (glm::length(up) < 1e-6f) up = Vec3(0, 1, 0);
    up = glm::normalize(up);
    if (i > 0) along += glm::length(points[i] - points[i - 1]);
    // Dividing by width keeps the texture square: on a strip 4 wide, a point 6 along gets u = 1.5.
    m.vertices.push_back({points[i] - across * half, up, {along / width, 0}});
    m.vertices.push_back({points[i] + across * half, up, {along / width, 1}});
  }
  for (std::uint32_t i = 0; i + 1 < points.size(); ++i) {
    const std::uint32_t a = 2 * i;
    for (std::uint32_t k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) m.indices.push_back(k);
  }
  if (depth <= 0) return m;
  float bottom = points.front().y;
  for (const auto& p : points) bottom = std::min(bottom, p.y);
  // The foot is level for the whole strip: heights 3 and 1 with depth 2 put it at -1 everywhere.
  bottom -= depth;
  const auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (const auto& p : points) {
    const Vec3 top(p.x, p.y, -half), low(p.x, bottom, -half), toward(0, 0, -1);
    m.vertices.push_back({top, toward, {p.x / width, p.y / width}});
    m.vertices.push_back({low, toward, {p.x / width, bottom / width}});
  }
  for (std::uint32_t i = 0; i + 1 < points.size(); ++i) {
    const std::uint32_t a = first + 2 * i;  // top, bottom of this point; a + 2, a + 3 of the next
    // This order faces -z, matching the stored normal, when the points run towards +x.
    for (std::uint32_t k : {a, a + 2, a + 1, a + 2, a + 3, a + 1}) m.indices.push_back(k);
  }
  return m;
}

MeshData makeBank(const std::vector<Vec3>& points, float width, float depth) {
  MeshData m;
  if (points.size() < 2 || depth <= 0) return m;
  const float near = -width / 2;
  const Vec3 toward(0, 0, -1);
  for (const auto& p : points) {
    // Mesh v runs upwards; the device shows v = 1 at a picture's top row.
    m.vertices.push_back({{p.x, p.y, near}, toward, {p.x / 2, 1}});
    // The foot follows the line here, unlike the ribbon's level one: heights 3 and 1 with depth 2
    // give 1 and -1.
    m.vertices.push_back({{p.x, p.y - depth, near}, toward, {p.x / 2, 0}});
  }
  for (std::uint32_t i = 0; i + 1 < points.size(); ++i) {
    const std::uint32_t a = 2 * i;
    for (std::uint32_t k : {a, a + 2, a + 1, a + 2, a + 3, a + 1}) m.indices.push_back(k);
  }
  return m;
}

// Keep this list in step with makePrimitive, which returns an empty mesh for a name it does not
// know and reports no error.
bool isPrimitiveName(std::string_view name) {
  return name == "box" || name == "cylinder" || name == "sphere" || name == "capsule" || name == "quad" ||
         name == "disc";
}

MeshData makePrimitive(std::string_view name) {
  if (name == "box") return makeBox();
  if (name == "cylinder") return makeCylinder();
  if (name == "sphere") return makeSphere();
  if (name == "capsule") return makeCapsule();
  if (name == "quad") return makeQuad();
  if (name == "disc") return makeDisc();
  return {};
}

}  // namespace stuntline
