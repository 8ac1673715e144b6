// Draws a mesh on its scene object with the object's world transform: a primitive
// ("box", "cylinder", "sphere", "capsule", "quad", "disc"), a "ribbon" along `points` (or the
// "bank", the band of its near side from `points` down `depth`), or a
// glTF model file under content/ (`model`, drawn instead of `mesh`; `node` names one node
// whose subtree alone is drawn, standing at this object). A model's nodes become scene
// objects under this one (see ModelInstance): bones are found by name and moved as
// objects, and skinned meshes follow them. Everything is painted with the renderer's own
// material: its colour tints a model's materials and its "_MainTex", when set (`texture`
// or at run time), replaces their base-colour texture.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/ModelInstance.hpp"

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
        .field("depth", &MeshRenderer::depth_)
        .field("castShadows", &MeshRenderer::castShadows_)
        .field("model", &MeshRenderer::model_)
        .field("node", &MeshRenderer::node_)
        .field("tiling", &MeshRenderer::tiling_)
        .field("receiveShadows", &MeshRenderer::receiveShadows_);
  }
  // A model that cannot be read or a node it lacks stops the scene load.
  std::optional<FieldFault> validate() const;

  // This renderer's own material.
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  const std::string& meshName() const { return mesh_; }
  // The mesh to draw (shared for primitives, this renderer's own for a ribbon).
  const std::shared_ptr<const MeshData>& mesh() const { return meshData_; }
  void setMesh(std::shared_ptr<const MeshData> mesh) { meshData_ = std::move(mesh); }
  bool castShadows() const { return castShadows_; }
  // Metres per repeat of the texture laid on the surface by size (0: the mesh's own
  // texture coordinates), so a plank or a wall of any size keeps its grain.
  float tiling() const { return tiling_; }
  // Whether shadows are drawn on it (scenery far from the bike needs none).
  bool receiveShadows() const { return receiveShadows_; }
  // The model drawn (once created), or null for a primitive or ribbon.
  ModelInstance* model() { return instance_.get(); }
  const ModelInstance* model() const { return instance_.get(); }
  // Draws another model file in this one's place (the same node of it), reading the file
  // if it has not been read; the old model's objects go. Throws for a file that cannot be
  // read or lacks the node.
  void setModel(const AssetPath& model);
  const AssetPath& modelPath() const { return model_; }
  // The scene object of the model's node of that name (a bone, a part); empty if none.
  Handle<SceneObject> modelNode(std::string_view name) const;

  void onCreate() override;
  void onBecameLive() override;
  void onBecameDormant() override;
  void onDestroying() override;

 private:
  std::string mesh_ = "box";
  Color color_;
  AssetPath texture_;
  std::vector<Vec3> points_;
  float width_ = 4;
  float depth_ = 0;  // a ribbon's solid side reaches this far below its lowest point
  bool castShadows_ = true;
  float tiling_ = 0;
  bool receiveShadows_ = true;
  AssetPath model_;
  std::string node_;
  Material material_;
  std::shared_ptr<const MeshData> meshData_;
  std::unique_ptr<ModelInstance> instance_;
};

}  // namespace stuntline
