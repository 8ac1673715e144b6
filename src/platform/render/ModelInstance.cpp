/*
 * Turns a loaded model into scene objects and, on request, into draw items. The constructor checks
 * the wanted node, builds or takes over an object for each node of the drawn part, then lists the
 * nodes that carry meshes and sets up their joint matrices. objects_ is indexed by model node and
 * ties the later steps together: posing reads the objects' transforms, gathering reads their
 * transforms and active state. Joint matrices are as fresh as the last poseSkins call, so call it
 * after moving bones and before gather.
 */
#include "platform/render/ModelInstance.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/Engine.hpp"
#include "core/SceneObject.hpp"

namespace stuntline {

namespace {
// True when node `n` is `top` or lies below it.
bool within(const Model& m, int n, int top) {
  // A root's parent is negative, which ends the walk up.
  for (; n >= 0; n = m.nodes[static_cast<std::size_t>(n)].parent)
    if (n == top) return true;
  return false;
}
}  // namespace

std::string ModelInstance::problem(const Model& model, std::string_view node) {
  // -1 stands both for the whole model and for an unknown name; the next test tells them apart by
  // whether a name was given.
  const int top = node.empty() ? -1 : model.findNode(node);
  if (!node.empty() && top < 0) return model.file + " has no node '" + std::string(node) + "'";
  if (top < 0) return {};
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    // A skin matters here only if a node inside the subtree draws a mesh with it.
    if (n.mesh < 0 || n.skin < 0 || !within(model, static_cast<int>(i), top)) continue;
    for (int j : model.skins[static_cast<std::size_t>(n.skin)].joints)
      if (!within(model, j, top))
        return "node '" + std::string(node) + "' of " + model.file + " draws '" + n.name +
               "', whose skin has the joint '" + model.nodes[static_cast<std::size_t>(j)].name +
               "' outside that node";
  }
  return {};
}

ModelInstance::ModelInstance(Engine& engine, SceneObject& host, std::shared_ptr<const Model> model,
                             std::string_view node)
    : model_(std::move(model)) {
  // Checked before any object is made, so a throw leaves the scene as it was.
  if (std::string why = problem(*model_, node); !why.empty()) throw std::runtime_error(why);
  objects_.resize(model_->nodes.size());
  // Objects already matched to a node. With two sibling nodes of one name, the second must not
  // claim the object the first one got.
  std::vector<const SceneObject*> taken;
  if (node.empty()) {
    for (int r : model_->roots) build(engine, r, host, taken);
  } else {
    const int top = model_->findNode(node);
    // The host itself plays the top node and keeps its own transform; only the children go through
    // build, which sets poses.
    add(top, host);
    for (int c : model_->nodes[static_cast<std::size_t>(top)].children) build(engine, c, host, taken);
  }
  // Going up in node order puts drawn_ and skinned_ in the same order, which gather relies on.
  for (std::size_t i = 0; i < model_->nodes.size(); ++i) {
    const ModelNode& n = model_->nodes[i];
    if (n.mesh < 0 || objects_[i].empty()) continue;
    drawn_.push_back(static_cast<int>(i));
    parts_ += model_->meshes[static_cast<std::size_t>(n.mesh)].primitives.size();
    if (n.skin >= 0)
      skinned_.push_back(
          {static_cast<int>(i),
           std::vector<glm::mat4x3>(model_->skins[static_cast<std::size_t>(n.skin)].joints.size(),
                                    glm::mat4x3(1))});
  }
  // Replaces the identity matrices, so gather has usable ones from the start.
  poseSkins();
}

void ModelInstance::add(int index, SceneObject& object) {
  objects_[static_cast<std::size_t>(index)] = object.handle();
}

void ModelInstance::build(Engine& engine, int index, SceneObject& parent,
                          std::vector<const SceneObject*>& taken) {
  const ModelNode& n = model_->nodes[static_cast<std::size_t>(index)];
  SceneObject* object = nullptr;
  for (const auto& child : parent.children())
    if (child->name() == n.name && !child->markedForDestroy() &&
        std::find(taken.begin(), taken.end(), child.get()) == taken.end()) {
      object = child.get();
      break;
    }
  if (!object) {
    Handle<SceneObject> made = engine.createObject(n.name, &parent);
    made->setLayer(parent.layer());
    made_.push_back(made);
    object = made.get();
  }
  // New objects are noted too, as they now sit under the parent and would match the next sibling
  // of the same name.
  taken.push_back(object);
  Transform& t = object->transform();
  t.setLocalPosition(n.position);
  t.setLocalRotation(n.rotation);
  t.setLocalScale(n.scale);
  add(index, *object);
  for (int c : n.children) build(engine, c, *object, taken);
}

Handle<SceneObject> ModelInstance::node(std::string_view name) const {
  for (std::size_t i = 0; i < model_->nodes.size(); ++i)
    if (model_->nodes[i].name == name && !objects_[i].empty()) return objects_[i];
  return {};
}

void ModelInstance::poseSkins() {
  for (Skinned& s : skinned_) {
    // If the mesh's object is gone its matrices stay as they were; a joint whose object is gone
    // likewise keeps its last matrix.
    const SceneObject* mesh = objects_[static_cast<std::size_t>(s.node)].tryGet();
    if (!mesh) continue;
    // Read right to left, the product below takes a bind-pose vertex into the joint's space, out
    // to the world by the joint's present pose, then back into mesh space. The item's model matrix
    // then applies the mesh's own transform once.
    const glm::mat4 toMesh = glm::inverse(mesh->transform().localToWorld());
    const ModelSkin& skin =
        model_->skins[static_cast<std::size_t>(model_->nodes[static_cast<std::size_t>(s.node)].skin)];
    for (std::size_t j = 0; j < skin.joints.size(); ++j)
      if (const SceneObject* joint = objects_[static_cast<std::size_t>(skin.joints[j])].tryGet())
        s.joints[j] = glm::mat4x3(toMesh * joint->transform().localToWorld() * skin.inverseBindMatrices[j]);
  }
}

void ModelInstance::gather(std::vector<FrameScene::MeshItem>& out, const Material& material,
                           bool castShadows) const {
  const Color& tint = material.color();
  const std::string& texture = material.mainTexture();
  std::size_t skin = 0;
  for (int i : drawn_) {
    const ModelNode& n = model_->nodes[static_cast<std::size_t>(i)];
    const Skinned* skinned = nullptr;
    // One pass over both lists: with drawn_ 2, 5, 7 and skinned_ nodes 5, 7, node 2 matches
    // nothing and 5 takes the first entry. The step must come before the skip below, or a hidden
    // node 5 would leave 7 without its joints.
    if (skin < skinned_.size() && skinned_[skin].node == i) skinned = &skinned_[skin++];
    const SceneObject* object = objects_[static_cast<std::size_t>(i)].tryGet();
    if (!object || !object->activeInHierarchy()) continue;
    const glm::mat4 world = object->transform().localToWorld();
    for (const ModelPrimitive& p : model_->meshes[static_cast<std::size_t>(n.mesh)].primitives) {
      if (p.mesh->indices.empty()) continue;
      FrameScene::MeshItem item;
      item.mesh = p.mesh;
      item.model = world;
      const ModelMaterial* m =
          p.material >= 0 ? &model_->materials[static_cast<std::size_t>(p.material)] : nullptr;
      const Color base = m ? m->baseColor : Color{};
      item.color = {tint.r * base.r, tint.g * base.g, tint.b * base.b, tint.a * base.a};
      // The renderer's texture stands in for the model's own: plain-coloured parts (tyres,
      // chrome, gloves) keep their colour under a bike's paint or a rider's outfit.
      const std::string_view own = m ? std::string_view(m->texture) : std::string_view();
      item.texture = !own.empty() && !texture.empty() ? std::string_view(texture) : own;
      item.castShadows = castShadows;
      // A primitive without vertex weights is drawn rigidly, even on a node that has a skin.
      if (skinned && !p.mesh->skin.empty()) {
        // poseSkins rewrites these matrices in place, so an item gathered earlier sees the newer
        // pose.
        item.joints = skinned->joints.data();
        item.jointCount = skinned->joints.size();
      }
      out.push_back(std::move(item));
    }
  }
}

// tryGet passes over objects that are already gone, and clearing the list makes a second call do
// nothing.
void ModelInstance::release(Engine& engine) {
  for (auto& h : made_)
    if (SceneObject* o = h.tryGet()) engine.destroy(*o);
  made_.clear();
}

}  // namespace stuntline
