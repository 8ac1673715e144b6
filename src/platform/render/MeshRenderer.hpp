// Draws a mesh on its scene object with the object's world transform: a primitive
// ("box", "cylinder", "sphere", "capsule", "quad") or a "ribbon" along `points`, painted
// with its own material (colour and "_MainTex").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"

namespace stuntline {

class MeshRenderer : public Component {
 public:
  static constexpr std::string_view kTypeName = "MeshRenderer";
  static void describe(FieldList<MeshRenderer>& f) {
    f.field("mesh", &MeshRenderer::mesh_)
        .field("color", &MeshRenderer::color_)
        .field("texture", &MeshRenderer::texture_)
        .field("points", &MeshRenderer::points_)
        .field("width", &MeshRenderer::width_)
        .field("castShadows", &MeshRenderer::castShadows_);
  }

  // This renderer's own material.
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  const std::string& meshName() const { return mesh_; }
  // The mesh to draw (shared for primitives, this renderer's own for a ribbon).
  const std::shared_ptr<const MeshData>& mesh() const { return meshData_; }
  void setMesh(std::shared_ptr<const MeshData> mesh) { meshData_ = std::move(mesh); }
  bool castShadows() const { return castShadows_; }

  void onCreate() override;
  void onBecameLive() override;
  void onBecameDormant() override;

 private:
  std::string mesh_ = "box";
  Color color_;
  AssetPath texture_;
  std::vector<Vec3> points_;
  float width_ = 4;
  bool castShadows_ = true;
  Material material_;
  std::shared_ptr<const MeshData> meshData_;
};

}  // namespace stuntline
