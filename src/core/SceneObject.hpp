// Scene objects: a name, a tag, a layer, an active flag, a transform, ordered children and
// an ordered list of components. Objects are made and destroyed through the Engine, which
// owns them; everything else refers to them by Handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Component.hpp"
#include "core/Handle.hpp"
#include "core/Transform.hpp"

namespace stuntline {

class Engine;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  struct Key {  // only the Engine makes scene objects
   private:
    friend class Engine;
    Key() = default;
  };
  SceneObject(Key, Engine& engine, std::string name, std::uint64_t order);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool hasTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer & 31; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return *engine_; }
  Handle<SceneObject> handle() { return Handle<SceneObject>(shared_from_this()); }
  std::uint64_t creationOrder() const { return order_; }

  // --- hierarchy ---------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  SceneObject& root();
  std::size_t childCount() const { return children_.size(); }
  // Child at insertion index i; an empty handle when out of range.
  Handle<SceneObject> child(std::size_t i) const;
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  // A descendant by a path of names ("Panel/Play"); active or not. Empty if none.
  Handle<SceneObject> findChild(std::string_view path) const;
  // Moves under `parent` (null for a root); keeps the world pose unless told not to.
  void setParent(SceneObject* parent, bool keepWorldPose = true);
  bool isAncestorOf(const SceneObject& other) const;
  // Names from the root, separated by '/'.
  std::string path() const;

  // --- activity ----------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool markedForDestroy() const { return destroyed_; }
  bool survivesLoads() const { return survivesLoads_; }
  // Keeps this object (moved to the roots) through scene loads.
  void markSurvivesLoads();

  // --- components --------------------------------------------------------------------
  template <class T, class... Args>
  Handle<T> addComponent(Args&&... args) {
    auto c = Component::make<T>(std::forward<Args>(args)...);
    attach(c, T::kTypeName);
    return Handle<T>(c);
  }
  // Adds a component made elsewhere (the registry); its hooks run as for addComponent.
  // Make it with Component::make so that the engine can skip the hooks it leaves alone.
  Handle<Component> attach(const std::shared_ptr<Component>& component, std::string_view typeName);
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  template <class T>
  Handle<T> getComponent() const {
    for (const auto& c : components_)
      if (T* t = as<T>(*c); t && !c->markedForDestroy()) return Handle<T>(std::shared_ptr<T>(c, t));
    return {};
  }
  template <class T>
  std::vector<Handle<T>> getComponents() const {
    std::vector<Handle<T>> out;
    for (const auto& c : components_)
      if (T* t = as<T>(*c); t && !c->markedForDestroy()) out.emplace_back(std::shared_ptr<T>(c, t));
    return out;
  }
  // This object's first T, else the nearest ancestor's.
  template <class T>
  Handle<T> getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto h = o->getComponent<T>()) return h;
    return {};
  }
  // T on this object and every descendant, depth first in child order.
  template <class T>
  std::vector<Handle<T>> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<Handle<T>> out;
    collect<T>(out, includeInactive);
    return out;
  }
  template <class T>
  Handle<T> getComponentInChildren(bool includeInactive = false) const {
    auto all = getComponentsInChildren<T>(includeInactive);
    return all.empty() ? Handle<T>{} : all.front();
  }

 private:
  friend class Engine;
  template <class T>
  void collect(std::vector<Handle<T>>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (T* t = as<T>(*c); t && !c->markedForDestroy()) out.emplace_back(std::shared_ptr<T>(c, t));
    for (const auto& ch : children_) ch->collect<T>(out, includeInactive);
  }
  // The component as a T, or null. A final T is known by its exact type, which costs one
  // comparison instead of a search of the component's bases (the ride hash asks every
  // object of the scene for its body every frame); no shared pointer is copied for a miss.
  template <class T>
  static T* as(Component& c) {
    if constexpr (std::is_final_v<T>)
      return typeid(c) == typeid(T) ? static_cast<T*>(&c) : nullptr;
    else
      return dynamic_cast<T*>(&c);
  }
  void recomputeActivity(std::vector<Component*>& changed);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  std::uint64_t order_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool survivesLoads_ = false;
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace stuntline
