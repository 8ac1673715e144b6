// The catch under a level (see FallCatch.hpp).
#include "track/FallCatch.hpp"

#include <algorithm>
#include <cmath>

#include "bike/BikeController.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"

namespace stuntline {
namespace fallcatch {

Bounds catchVolume(const Bounds& level) {
  const Vec3 size = level.size();
  const float drop = std::max(size.y, kLeastDrop);
  const float reach = std::max({size.x, size.z, kLeastReach});
  const float top = level.min.y - drop;
  return {{level.min.x - reach, top - reach, level.min.z - reach},
          {level.max.x + reach, top, level.max.z + reach}};
}

}  // namespace fallcatch

namespace {

// Rays cast with the default layers skip this layer, so a long ray down over a pit never
// meets the catch.
constexpr int kIgnoreRaycastLayer = 2;

// Whether the body belongs to a bike that is still being ridden (not crashed).
bool ridden(const SceneObject& part) {
  const auto bike = part.getComponentInParent<BikeController>();
  return bike && !bike->crashed;
}

int metres(float m) { return static_cast<int>(std::lround(m)); }

}  // namespace

void FallCatcher::onFirstFrame() { crashesSeen_ = engine().state<BikeStatics>().crashes; }

void FallCatcher::place() {
  placed_ = true;
  const auto* world = engine().service<PhysicsWorld>();
  const std::optional<Bounds> level = world ? world->staticBounds() : std::nullopt;
  if (!level) {
    engine().log().write("FallCatcher: the level has no solid static world to measure; nothing is caught");
    return;
  }
  const Bounds volume = fallcatch::catchVolume(*level);
  volume_ = volume;
  object().setLayer(kIgnoreRaycastLayer);
  transform().setPose(volume.center(), kIdentityRotation);
  transform().setLocalScale({1, 1, 1});
  const auto box = object().addComponent<BoxCollider>();
  box->setTrigger(true);
  box->setSize(volume.size());
  engine().log().write("FallCatcher: bodies are put to rest " +
                       std::to_string(metres(level->min.y - volume.max.y)) +
                       " m below the level's lowest point");
}

void FallCatcher::onTick() {
  if (!placed_ && engine().state<BikeStatics>().crashes != crashesSeen_) place();
  if (ridden_.empty()) return;
  std::erase_if(ridden_, [&](const Handle<SceneObject>& part) {
    SceneObject* o = part.tryGet();
    if (!o || !o->activeSelf()) return true;
    // A body still ridden is watched while it is in the box (the exits the world reports
    // are the collider's, and a rider's body switched off by a crash leaves one too).
    if (ridden(*o)) return !volume_.contains(o->transform().position());
    rest(*o);
    return true;
  });
}

void FallCatcher::onTriggerEntry(const Contact& contact) {
  SceneObject* fallen = contact.otherBodyObject.tryGet();
  const auto body = fallen ? fallen->getComponent<RigidBody>() : Handle<RigidBody>{};
  if (!body || body->isKinematic() || !fallen->activeSelf()) return;
  if (!ridden(*fallen)) {
    rest(*fallen);
    return;
  }
  if (std::find(ridden_.begin(), ridden_.end(), fallen->handle()) != ridden_.end()) return;
  engine().log().write("FallCatcher: '" + fallen->path() +
                       "' of a bike still ridden fell below the level; left alone");
  ridden_.push_back(fallen->handle());
}

void FallCatcher::rest(SceneObject& fallen) {
  fallen.setActive(false);
  ++rested_;
  engine().log().write("FallCatcher: '" + fallen.path() + "' fell below the level and was put to rest");
}

}  // namespace stuntline
