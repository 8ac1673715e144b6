// A model placed on a scene object (the host): its nodes become scene objects under the
// host, named as in the file and posed as the file poses them, so that game code finds a
// bone by name and moves it like any object; the meshes are drawn at those objects, and a
// skinned mesh bends with its joints' objects (the joint matrices go to the GPU).
//
// The whole model hangs its root nodes under the host; naming one node draws that node's
// subtree only, with the node standing at the host (its own pose in the file is dropped),
// so one model can dress several objects (the bike's frame, forks and wheels). A child the
// scene file already gives the host (or a node object) with a node's name is taken as that
// node's object rather than a new one, so a scene can name a bone in its references and
// put components on it; the model sets its rest pose all the same.
#pragma once

#include <glm/mat4x3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Handle.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Model.hpp"
#include "platform/render/RenderDevice.hpp"

namespace stuntline {

class Engine;
class SceneObject;

class ModelInstance {
 public:
  // Empty when `node` (empty for the whole model) can be drawn from `model`, else why not:
  // no such node, or a skin it draws has joints outside its subtree.
  static std::string problem(const Model& model, std::string_view node);

  // Builds (or takes over) the node objects under `host`; throws std::runtime_error with
  // problem()'s reason.
  ModelInstance(Engine& engine, SceneObject& host, std::shared_ptr<const Model> model, std::string_view node);

  const Model& model() const { return *model_; }
  // The scene object of the first node of that name in the drawn part; empty if none.
  Handle<SceneObject> node(std::string_view name) const;
  // The number of mesh parts (primitives) this instance draws.
  std::size_t partCount() const { return parts_; }

  // Works out every skinned mesh's joint matrices from where its joints' objects are now.
  void poseSkins();
  // Adds one item per primitive of each drawn node whose object is active, painted with the
  // model's materials under `material`: its colour tints them and its "_MainTex", when set,
  // replaces their base-colour texture. The items point into this instance and its model.
  void gather(std::vector<FrameScene::MeshItem>& out, const Material& material, bool castShadows) const;
  // Destroys the node objects made here (not those taken over from the scene file).
  void release(Engine& engine);

 private:
  struct Skinned {
    int node = -1;
    std::vector<glm::mat4x3> joints;  // mesh space from bind pose to the joints' pose now
  };
  void build(Engine& engine, int index, SceneObject& parent, std::vector<const SceneObject*>& taken);
  void add(int index, SceneObject& object);

  std::shared_ptr<const Model> model_;
  std::vector<Handle<SceneObject>> objects_;  // per model node; empty outside the drawn part
  std::vector<Handle<SceneObject>> made_;     // the objects made here
  std::vector<int> drawn_;                    // drawn nodes that have a mesh, in node order
  std::vector<Skinned> skinned_;
  std::size_t parts_ = 0;
};

}  // namespace stuntline
