// A lighter stand-in for a mesh in the sun's shadow map. The map's texels are a few
// centimetres across, so a caster's treads, spokes and bolts change nothing in it but
// cost the software rasteriser a vertex and a triangle each on the frame's critical path.
// The stand-in merges the vertices that share a cell of a grid (cells smaller than a
// texel) into their mean and keeps the triangles that still span three cells: the outline
// stays within a cell of the original, and slivers thinner than a cell mostly drop out.
#pragma once

#include "platform/render/Mesh.hpp"

namespace stuntline {

// `cell` is the side of a grid cell in the mesh's own units (> 0). Normals and texture
// coordinates are not kept (a depth pass needs none); a skinned mesh's vertices merge only
// with those moved mostly by the same joint, so that limbs do not stick together.
MeshData makeShadowProxy(const MeshData& mesh, float cell);

// Puts `more` after what `into` holds, so that meshes moved as one are drawn in one go.
// Both are skinned or neither is (a skin goes with the vertices it moves).
void appendMesh(MeshData& into, const MeshData& more);

}  // namespace stuntline
