// The rider-body trigger (see BodyTrigger.hpp).
#include "track/BodyTrigger.hpp"

#include "bike/BikeController.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "storage/PreferenceKeys.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {
namespace {

// What the rider's body may pass through without a crash.
bool harmlessToRider(const SceneObject& other) {
  // The finish needs no entry here: touched before a crash it has already returned from
  // onTriggerEntry, and after one the flag is up anyway.
  return other.hasTag("Coin") || other.hasTag("RampTrigger") || other.hasTag("CheckPoint");
}

}  // namespace

BodyTrigger* BodyTrigger::Instance(const Engine& engine) {
  const auto* statics = engine.findState<BodyTriggerStatics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

void BodyTrigger::onCreate() { engine().state<BodyTriggerStatics>().instance = handleAs<BodyTrigger>(); }

// Writes each new source back through the caller's handle pointer, so the handles must outlive the
// call; onFirstFrame passes its own members.
void prepareRiderTrigger(Component& trigger, std::initializer_list<CrashSound> sounds) {
  auto* world = trigger.engine().service<PhysicsWorld>();
  SceneObject& own = trigger.object();
  const auto collider = own.getComponent<Collider>();
  // Looks only at the direct parent for the frame's collider. If the world or either collider is
  // missing, the pair is not ignored, but the sounds are still made.
  const auto frame = own.parent() ? own.parent()->getComponent<Collider>() : Handle<Collider>{};
  if (world && collider && frame) world->ignoreCollision(*collider, *frame);
  for (const auto& sound : sounds) {
    *sound.source = own.addComponent<AudioSource>();
    (*sound.source)->setPlayOnAwake(false);
    (*sound.source)->setRolloffMode(RolloffMode::Linear);
    (*sound.source)->setClip(*sound.clip);
  }
}

// Reads the setting on each call, so a change counts from the next crash on. Handles without a
// live source are skipped.
void playCrashSounds(Engine& engine, std::initializer_list<const Handle<AudioSource>*> sources) {
  if (engine.preferences().getString(prefkeys::Sounds) != "ON") return;
  for (const auto* source : sources)
    if (auto* s = source->tryGet()) s->play();
}

void BodyTrigger::onFirstFrame() {
  // The rider sits on the bike: the bike's own frame never counts as a touch.
  prepareRiderTrigger(
      *this, {{&bonesCrackSC, &bonesCrackSound}, {&hitSC, &hitSound}, {&oohCrowdSC, &oohCrowdSound}});
}

void BodyTrigger::onTriggerEntry(const Contact& contact) {
  const SceneObject* other = contact.otherObject.tryGet();
  BikeController* bike = BikeController::instance(engine());
  if (!other || !bike) return;
  if (other->hasTag("Finish") && !bike->crash) {
    // Control is taken away before the menu hears of the finish, so the rider can't steer the bike
    // once the level is complete.
    bike->isControllable = false;
    // The wheel is found through the bike this trigger sits on, and the rotation freeze is added
    // to the constraints it already has, so none of those are lost.
    if (auto own = object().getComponentInParent<BikeController>())
      if (auto wheel = own->rearWheel ? own->rearWheel->getComponent<RigidBody>() : Handle<RigidBody>{})
        wheel->setConstraints(wheel->constraints() | Freeze::kRotation);
    if (auto* menu = engine().service<TrackMenu>()) menu->OnGameComplete();
    return;
  }
  // A finish reached after a crash lands here too, where the flag is already up.
  if (!harmlessToRider(*other) && !bike->crash) bike->crash = true;
}

void BodyTrigger::PlaySound() { playCrashSounds(engine(), {&bonesCrackSC, &hitSC, &oohCrowdSC}); }

}  // namespace stuntline
