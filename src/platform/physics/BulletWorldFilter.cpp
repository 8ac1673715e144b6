// The physics world's collision filtering: which collider pairs may touch (never two of one
// body, nor an ignored layer pair or collider pair), asked by the broadphase and by the
// contact pass, and how a change of what is ignored reaches Bullet at the next step.
#include <algorithm>

#include "platform/physics/BulletWorld.hpp"

namespace stuntline::detail {

// The null test matters, as two static colliders both have no body and must not count as sharing
// one.
bool BulletWorld::pairAllowed(const ColliderRecord& a, const ColliderRecord& b) const {
  if (a.body && a.body == b.body) return false;
  // One lookup is enough because ignoreLayerCollision keeps both directions equal. Layers must lie
  // in 0 to 31: they index the table and give the bit to shift.
  if (layerIgnores_[static_cast<std::size_t>(a.layer)] & (1u << b.layer)) return false;
  if (!pairIgnores_.empty() && pairIgnores_.count({std::min(a.id, b.id), std::max(a.id, b.id)})) return false;
  return true;
}

// The coarse answer for whole objects: true as soon as one pair of their colliders may touch.
// Forbidden pairs within two such objects are left to the finer check per collider.
bool BulletWorld::objectsMayTouch(const btCollisionObject* x, const btCollisionObject* y) const {
  auto members = [](const btCollisionObject* o, ColliderRecord* const*& begin, std::size_t& n,
                    ColliderRecord*& single) {
    if (o->getUserIndex() == kBodyObject) {
      // A body stands for all its solids, and with none it touches nothing. Another object stands
      // for one collider, held in the caller's variable so that begin stays valid after the lambda
      // returns.
      const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
      begin = b->solids.data();
      n = b->solids.size();
    } else {
      single = static_cast<ColliderRecord*>(o->getUserPointer());
      begin = &single;
      n = 1;
    }
  };
  auto dynamic = [](const btCollisionObject* o) {
    return o->getUserIndex() == kBodyObject && !o->isStaticOrKinematicObject();
  };
  auto moving = [](const btCollisionObject* o) {
    // A trigger on a body counts as moving although its object is not the body's own.
    return o->getUserIndex() == kBodyObject || static_cast<const ColliderRecord*>(o->getUserPointer())->body;
  };
  const bool anyTrigger = !x->hasContactResponse() || !y->hasContactResponse();
  if (!moving(x) && !moving(y)) return false;
  // Two solids need at least one dynamic body, so a kinematic body and a static wall make no pair.
  // With a trigger involved, one moving side is enough.
  if (!anyTrigger && !dynamic(x) && !dynamic(y)) return false;
  ColliderRecord* const* xs = nullptr;
  ColliderRecord* const* ys = nullptr;
  ColliderRecord* sx = nullptr;
  ColliderRecord* sy = nullptr;
  std::size_t nx = 0, ny = 0;
  members(x, xs, nx, sx);
  members(y, ys, ny, sy);
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j)
      if (pairAllowed(*xs[i], *ys[j])) return true;
  return false;
}

// The smaller id comes first in the key, so ids 7 and 3 give (3, 7) in either argument order. Both
// colliders are queued, as Bullet keeps its existing pairs until applyFilterChanges runs.
void BulletWorld::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
  const std::uint64_t ia = idOf(a), ib = idOf(b);
  const auto key = std::make_pair(std::min(ia, ib), std::max(ia, ib));
  if (ignore)
    pairIgnores_.insert(key);
  else
    pairIgnores_.erase(key);
  refilter_.push_back(ia);
  refilter_.push_back(ib);
}

bool BulletWorld::collisionIgnored(const Collider& a, const Collider& b) const {
  // Looks up without creating ids: a collider that has none cannot be in an ignored pair.
  auto fa = ids_.find(&a), fb = ids_.find(&b);
  if (fa == ids_.end() || fb == ids_.end()) return false;
  const std::uint64_t ia = fa->second, ib = fb->second;
  return pairIgnores_.count({std::min(ia, ib), std::max(ia, ib)}) > 0;
}

void BulletWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  const bool was = layerIgnores_[ua] & (1u << b);
  if (was == ignore) return;
  if (ignore) {
    // Both directions are written to keep the table symmetric: ignoring 3 and 5 sets bit 5 in
    // entry 3 and bit 3 in entry 5. If a equals b, the same bit is written twice.
    layerIgnores_[ua] |= 1u << b;
    layerIgnores_[ub] |= 1u << a;
  } else {
    layerIgnores_[ua] &= ~(1u << b);
    layerIgnores_[ub] &= ~(1u << a);
  }
  refilterAll_ = true;
}

bool BulletWorld::layerCollisionIgnored(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return layerIgnores_[static_cast<std::size_t>(a)] & (1u << b);
}

// Taking an object out and putting it back makes the broadphase ask the filter afresh
// about everything it overlaps.
void BulletWorld::refreshObject(btCollisionObject* o) {
  // No handle means the object is not in the world, and adding it here would bring it in by
  // mistake.
  if (!o || !o->getBroadphaseHandle()) return;
  if (auto* body = btRigidBody::upcast(o)) {
    // Bodies need the rigid body calls, because the dynamics world also keeps its own list of
    // them.
    world_->removeRigidBody(body);
    world_->addRigidBody(body);
  } else {
    world_->removeCollisionObject(o);
    world_->addCollisionObject(o);
  }
}

void BulletWorld::applyFilterChanges() {
  // A layer change is found by comparing with the copy taken at placement. Waiting colliders are
  // left out, since placing them reads the layer anew.
  for (auto& c : colliders_)
    if (!c->waiting && c->object->layer() != c->layer) {
      c->layer = c->object->layer();
      refilter_.push_back(c->id);
    }
  if (!refilterAll_ && refilter_.empty()) return;
  // rebuildBody can only raise this flag; here it is worked out again and may drop once no body
  // has more than one solid.
  pointFilterNeeded_ = false;
  for (auto& b : bodies_) pointFilterNeeded_ = pointFilterNeeded_ || b->solids.size() > 1;
  std::vector<btCollisionObject*> objects;
  for (auto& c : colliders_) {
    if (c->waiting) continue;
    if (!refilterAll_ && std::find(refilter_.begin(), refilter_.end(), c->id) == refilter_.end()) continue;
    btCollisionObject* o = c->own ? c->own.get() : (c->body ? c->body->body.get() : nullptr);
    // Several solids can lead to the same body, which should be taken out and put back only once.
    if (o && std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
  }
  for (btCollisionObject* o : objects) refreshObject(o);
  refilter_.clear();
  refilterAll_ = false;
}

}  // namespace stuntline::detail
