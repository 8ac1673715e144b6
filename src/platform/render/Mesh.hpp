// Triangle meshes the renderer draws: the primitive shapes (box, cylinder, sphere,
// capsule, quad) and ribbons, the strips of track surface laid along a line of points.
// All are built on the CPU, centred on the origin, one unit across unless said otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Math.hpp"

namespace stuntline {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

// The joints that move a vertex of a skinned mesh (indices into its skin's joint list)
// and how much each counts; the weights add up to 1.
struct VertexSkin {
  std::array<std::uint8_t, 4> joints{};
  Vec4 weights{1, 0, 0, 0};
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  std::vector<VertexSkin> skin;        // empty, or one per vertex for a skinned mesh
};

MeshData makeBox();
// Axis along y, height 2 and radius 0.5 (a unit-wide, two-tall drum, as a wheel or pillar).
MeshData makeCylinder(int segments = 24);
MeshData makeSphere(int segments = 24, int rings = 16);
// Axis along y, height 2 overall, radius 0.5.
MeshData makeCapsule(int segments = 24, int rings = 8);
// A unit square in the x-y plane facing +z.
MeshData makeQuad();
// A round disc of radius 0.5 in the x-y plane facing -z, towards a camera that looks
// along +z (one face: a sun, a moon or a cloud's puff seen from the front).
MeshData makeDisc(int segments = 24);
// A strip along `points` (each a point of the centre line), `width` wide across z, facing
// up where the line runs along x. Fewer than two points give an empty mesh.
// A ribbon `width` across z along `points`; with a `depth`, also its near side (z = -width
// / 2) filled down to `depth` below its lowest point, so a track stands on solid ground.
MeshData makeRibbon(const std::vector<Vec3>& points, float width, float depth = 0);
// The near edge of a ribbon's bank: a band on its near side (z = -width / 2) from the
// line of `points` down `depth` below each point, facing the camera (-z). Texture u runs
// one repeat per 2 m along x; v from 0 at the line to 1 at the band's foot.
MeshData makeBank(const std::vector<Vec3>& points, float width, float depth);

// The primitive named in content ("box", "cylinder", "sphere", "capsule", "quad");
// false for an unknown name.
bool isPrimitiveName(std::string_view name);
MeshData makePrimitive(std::string_view name);

}  // namespace stuntline
