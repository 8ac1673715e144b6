// The bike follower and the per-frame rotator (see BikePos.hpp).
#include "bike/BikePos.hpp"

#include "bike/BikeController.hpp"

namespace stuntline {

BikePos* BikePos::instance(const Engine& engine) {
  const auto* statics = engine.findState<BikePosStatics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

void BikePos::onCreate() { engine().state<BikePosStatics>().instance = handleAs<BikePos>(); }

void BikePos::onFirstFrame() { transform().setEulerAngles({0, 35, 0}); }

void BikePos::onTick() {
  const SceneObject* target = bike.tryGet();
  if (!target) return;
  const BikeController* current = BikeController::instance(engine());
  if (current && current->crash) return;
  transform().setPosition(target->transform().position());
}

void TyreRotator::onTick() {
  // Euler angles about the world axes, applied z, then x, then y, as everywhere in the game.
  const Vec3 angles = (helecope ? rotAxis : transform().forward()) * static_cast<float>(speed);
  if (angles == Vec3(0, 0, 0)) return;
  transform().setRotation(quatFromEuler(angles) * transform().rotation());
}

}  // namespace stuntline
