/*
 * Keeps the object tree and its activity flags consistent and passes activity changes to the
 * engine. Children are held by shared pointers while parent_ is a plain back pointer, so setParent
 * changes both sides together. It and setActive end alike: recomputeActivity updates flags down
 * the subtree and collects the affected components, and refreshAll then gets that list.
 */
#include "core/SceneObject.hpp"

#include <algorithm>

#include "core/Engine.hpp"

namespace stuntline {

SceneObject::SceneObject(Key, Engine& engine, std::string name, std::uint64_t order)
    : engine_(&engine), name_(std::move(name)), order_(order), transform_(*this) {}

SceneObject& SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

Handle<SceneObject> SceneObject::child(std::size_t i) const {
  return i < children_.size() ? Handle<SceneObject>(children_[i]) : Handle<SceneObject>{};
}

Handle<SceneObject> SceneObject::findChild(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty()) {
    // For "Panel/Play" the first pass matches "Panel" and leaves "Play". The first live match at a
    // level is final, with no retry of later siblings; an empty path gives this object itself.
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& c : at->children_)
      if (c->name_ == part && !c->destroyed_) {
        next = c.get();
        break;
      }
    if (!next) return {};
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at)->handle();
}

bool SceneObject::isAncestorOf(const SceneObject& other) const {
  for (const SceneObject* o = other.parent_; o; o = o->parent_)
    if (o == this) return true;
  return false;
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
  // Moving under itself or a descendant would make a cycle, on which root() and path() would not
  // end.
  if (newParent == parent_ || newParent == this || (newParent && isAncestorOf(*newParent))) return;
  const Vec3 worldPos = transform_.position();
  const Quat worldRot = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();
  // Keeps the object alive while it is in neither its old list nor its new one.
  std::shared_ptr<SceneObject> self = shared_from_this();
  engine_->detach(*this);
  parent_ = newParent;
  transform_.invalidate();
  if (newParent)
    newParent->children_.push_back(self);
  else
    engine_->roots_.push_back(self);
  if (keepWorldPose) {
    transform_.setPose(worldPos, worldRot);
    const Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3(1);
    // World scale 6 under a parent of scale 2 becomes local 3; a zero parent scale leaves the
    // world value undivided.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
  }
  std::vector<Component*> changed;
  recomputeActivity(changed);
  engine_->refreshAll(changed);
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  std::vector<Component*> changed;
  recomputeActivity(changed);
  engine_->refreshAll(changed);
}

void SceneObject::recomputeActivity(std::vector<Component*>& changed) {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // Children read this flag from their parent, so an unchanged value means the subtree needs no
  // visit.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (const auto& c : components_) changed.push_back(c.get());
  for (const auto& ch : children_) ch->recomputeActivity(changed);
}

void SceneObject::markSurvivesLoads() {
  if (parent_) setParent(nullptr, true);
  survivesLoads_ = true;
}

Handle<Component> SceneObject::attach(const std::shared_ptr<Component>& component,
                                      std::string_view typeName) {
  // Owner and type name are set before registration, so the engine receives a filled-in component.
  component->object_ = this;
  component->typeName_ = typeName;
  components_.push_back(component);
  engine_->registerComponent(*component);
  return Handle<Component>(component);
}

}  // namespace stuntline
