// The bike's start-up, its frame tick and physics step in their fixed order, and the
// rider-input and engine-sound steps (see BikeController.hpp). Flip scoring and air time
// are in BikeStunts.cpp, the crash and the rider's limbs in BikeCrash.cpp.
#include "bike/BikeController.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "bike/BikeEffects.hpp"
#include "bike/BikeSounds.hpp"
#include "bike/RiderFeed.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SideFollow.hpp"
#include "platform/render/SmoothFollow.hpp"
#include "platform/scene/NumberFiles.hpp"
#include "run/LevelRun.hpp"
#include "storage/PreferenceKeys.hpp"

namespace stuntline {
namespace {

// Takes a double, so both float and double factors can be limited to the 0 to 1 that lerp needs.
float clamp01(double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); }
// The factor is not limited here: t = 0.25 between 2 and 6 gives 3, but t = 1.5 gives 8, past the
// target. Callers pass the factor through clamp01 first.
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// Maps the ride step's own push kinds to the physics engine's modes, so the ride code needs no
// physics types. Force leaves the switch and shares the final return, which also covers a value
// outside the enumeration.
ForceMode modeOf(Push p) {
  switch (p) {
    case Push::Impulse:
      return ForceMode::Impulse;
    case Push::Acceleration:
      return ForceMode::Acceleration;
    case Push::Force:
      break;
  }
  return ForceMode::Force;
}

// The handle is followed without a check, so this suits only parts and markers that must be
// present on the bike.
Vec3 worldPos(const Handle<SceneObject>& o) { return o->transform().position(); }

}  // namespace

// The strings are given apart from the member names, so renaming a member does not change the name
// a field is listed under, odd spellings such as rigthSpring included. The flags crash, crashed
// and mobileTest are not listed because onCreate and InitConfig set them.
void BikeController::describe(FieldList<BikeController>& f) {
  f.field("isHarleyBike", &BikeController::isHarleyBike)
      .field("leftSpring", &BikeController::leftSpring)
      .field("rigthSpring", &BikeController::rigthSpring)
      .field("temp", &BikeController::temp)
      .field("forMobile", &BikeController::forMobile)
      .field("is2D", &BikeController::is2D)
      .field("usingAccelerometer", &BikeController::usingAccelerometer)
      .field("body", &BikeController::body)
      .field("frontFork", &BikeController::frontFork)
      .field("frontWheel", &BikeController::frontWheel)
      .field("rearFork", &BikeController::rearFork)
      .field("rearWheel", &BikeController::rearWheel)
      .field("speed", &BikeController::speed)
      .field("groundedWeightFactor", &BikeController::groundedWeightFactor)
      .field("inAirRotationSpeed", &BikeController::inAirRotationSpeed)
      .field("wheelieStrength", &BikeController::wheelieStrength)
      .field("character", &BikeController::character)
      .field("characterRagdoll", &BikeController::characterRagdoll)
      .field("camPoint", &BikeController::camPoint)
      .field("hips", &BikeController::hips)
      .field("leftHand", &BikeController::leftHand)
      .field("rightHand", &BikeController::rightHand)
      .field("leftFoot", &BikeController::leftFoot)
      .field("rightFoot", &BikeController::rightFoot)
      .field("hipsPosition", &BikeController::hipsPosition)
      .field("leftFootPosition", &BikeController::leftFootPosition)
      .field("leftHandPosition", &BikeController::leftHandPosition)
      .field("rightFootPosition", &BikeController::rightFootPosition)
      .field("rightHandPosition", &BikeController::rightHandPosition)
      .field("bodyTrigger", &BikeController::bodyTrigger)
      .field("dirt", &BikeController::dirt)
      .field("backflipParticle", &BikeController::backflipParticle)
      .field("frontflipParticle", &BikeController::frontflipParticle)
      .field("scoreText", &BikeController::scoreText)
      .field("scoreTextColor", &BikeController::scoreTextColor)
      .field("bikeTextures", &BikeController::bikeTextures)
      .field("bikeModels", &BikeController::bikeModels)
      .field("bikeHandling", &BikeController::bikeHandling)
      .field("bikerTextures", &BikeController::bikerTextures)
      .field("bikeBody", &BikeController::bikeBody)
      .field("bikerBody", &BikeController::bikerBody)
      .field("bikerRagdoll", &BikeController::bikerRagdoll)
      .field("particleSystem", &BikeController::particleSystem)
      .field("multiplayer", &BikeController::multiplayer);
}

// --- start-up --------------------------------------------------------------------------

void BikeController::onCreate() {
  // The service pointers may be null, since a game can run without a menu, sounds or a feed. Code
  // that uses them tests them first.
  menu_ = engine().service<BikeMenu>();
  sounds_ = engine().service<BikeSounds>();
  input_ = engine().service<InputService>();
  world_ = engine().service<PhysicsWorld>();
  feed_ = engine().service<RiderFeed>();
  // A bike created later overwrites this handle, so instance() leads to the newest bike rather
  // than the first.
  statics(engine()).instance = handleAs<BikeController>();
  // Dressing also loads the handling, and it happens before onFirstFrame. InitConfig therefore
  // finds speed already set when it caps the rear wheel's spin.
  setBikeTextures();
  // Without this flag SetKorrinEditorInputs takes the button branch even when the menu has tilt
  // controls on.
  mobileTest = true;
  startSequence(waitForPlayable(), "waitForPlayable");
  // These two are offered under a name, not started here; only waitForPlayable begins with the
  // bike.
  offerSequence("LoadGameOver", [this] { return LoadGameOver(); });
  offerSequence("CharJump", [this] { return CharJump(); });
}

// With no stored choice the bike is dressed as number 0, the first entry of each list.
void BikeController::setBikeTextures() { dressAs(engine().preferences().getInt(prefkeys::Selected, 0)); }

// The lists are checked one by one, so a number valid for the paints but not for the outfits still
// changes the paint. It can be called again after creation, when a race gives a bike its rider's
// choice.
void BikeController::dressAs(int selected) {
  auto dress = [&](const Handle<SceneObject>& target, const std::vector<std::string>& list,
                   const char* what) {
    // Valid numbers run from 0 to size minus 1: with five textures, bike 5 is logged and the part
    // keeps the texture it has. A missing model, by contrast, is passed over without a log line.
    if (selected < 0 || static_cast<std::size_t>(selected) >= list.size()) {
      engine().log().write("BikeController: no " + std::string(what) + " texture for bike " +
                           std::to_string(selected) + " (the list holds " + std::to_string(list.size()) +
                           ")");
      return;
    }
    // A target that draws no mesh is skipped silently; only a number outside the list is logged.
    if (auto r = target->getComponent<MeshRenderer>())
      r->material().setTexture(kMainTexture, list[static_cast<std::size_t>(selected)]);
  };
  // The chosen bike's model on every part that draws one, then its paint.
  if (selected >= 0 && static_cast<std::size_t>(selected) < bikeModels.size())
    for (const auto& part : {bikeBody, frontFork, frontWheel, rearFork, rearWheel})
      if (SceneObject* o = part.tryGet())
        if (auto r = o->getComponent<MeshRenderer>(); r && !r->modelPath().empty())
          r->setModel(bikeModels[static_cast<std::size_t>(selected)]);
  // Paint goes on after the model, so the texture is set on the part as it will be drawn.
  dress(bikeBody, bikeTextures, "bike");
  // A bike drawn part by part carries its paint on the front fender too.
  if (frontFork && frontFork->getComponent<MeshRenderer>()) dress(frontFork, bikeTextures, "bike");
  dress(bikerBody, bikerTextures, "rider");
  dress(bikerRagdoll, bikerTextures, "rider");  // the ragdoll wears the rider's outfit
  takeHandlingOf(selected);
}

// Works in two stages: the file is read and checked in full, and only then are values written. A
// refusal at either check returns before the first assignment, so the bike never rides with half
// of one handling and half of another.
void BikeController::takeHandlingOf(int bike) {
  // A bike number without a handling file is no error: the bike keeps its present values and
  // nothing is logged.
  if (bike < 0 || static_cast<std::size_t>(bike) >= bikeHandling.size()) return;
  const std::string& file = bikeHandling[static_cast<std::size_t>(bike)].path;
  const auto* files = engine().service<NumberFiles>();
  if (!files) return;
  const std::string shown = files->shown(file);
  const auto refuse = [&](const std::string& why) {
    engine().log().write("BikeController: refused the handling of bike " + std::to_string(bike) + ": " + why +
                         "; the bike keeps the handling it has");
  };
  // The answer holds either the table of numbers or the reason it could not be read. The handling
  // parsed from it has the same two-way form, so both failures go through refuse.
  const NumberFiles::Answer& numbers = files->read(file);
  if (const auto* why = std::get_if<std::string>(&numbers)) return refuse(*why);
  const auto read = handling::fromNumbers(std::get<NumberTable>(numbers), shown);
  if (const auto* why = std::get_if<std::string>(&read)) return refuse(*why);
  const BikeHandling& h = std::get<BikeHandling>(read);
  // On creation rearBody_ is still empty, so the spin cap below is skipped and InitConfig applies
  // this speed on the first frame. When a bike is dressed again later, the cap is changed here at
  // once.
  speed = h.topSpeed;
  inAirRotationSpeed = h.inAirRotation;
  wheelieStrength = h.wheelieStrength;
  // A body or a joint is built again in the world when it changes; one that already has
  // the value is left as it is, so a bike keeps its state to the bit.
  if (RigidBody* rear = rearBody_.tryGet(); rear && rear->maxAngularVelocity() != speed)
    rear->setMaxAngularVelocity(speed);
  // Exact comparison is intended: the stored value is the one set earlier, so dressing a bike as
  // the same number again finds it equal and leaves the body alone.
  if (body->mass() != h.mass) body->setMass(h.mass);
  // The travel is set evenly about zero, so a suspension of 10 gives limits of -10 and 10. That is
  // why handling() can read it back from the upper limit alone.
  if (const auto arm = rearFork->getComponent<HingeJoint>())
    if (!arm->useLimits() || arm->lowerLimit() != -h.suspension || arm->upperLimit() != h.suspension)
      arm->setLimits(true, -h.suspension, h.suspension);
}

// The reverse of takeHandlingOf, built from the live fields, body and joint rather than from the
// file. It therefore also describes a bike whose file was refused.
BikeHandling BikeController::handling() const {
  BikeHandling h;
  h.topSpeed = speed;
  h.inAirRotation = inAirRotationSpeed;
  h.wheelieStrength = wheelieStrength;
  h.mass = body->mass();
  const auto arm = rearFork->getComponent<HingeJoint>();
  // A bike with no swing-arm hinge, or a hinge without limits, reports a travel of 0.
  h.suspension = arm && arm->useLimits() ? arm->upperLimit() : 0;
  return h;
}

// Runs as a sequence beside the ticks. After 9 seconds only the x-position freeze is cleared; the
// other constraint bits stay, so whatever keeps the bike in its plane is not lost.
Sequence BikeController::waitForPlayable() {
  co_await waitSeconds(9.0);
  body->setConstraints(body->constraints() & ~Freeze::kPositionX);
}

// InitConfig comes first and does not depend on the menu, so a bike in a scene without one is
// still ready to ride. The run's start position, the labels and the control mode are handled only
// when there is a menu.
void BikeController::onFirstFrame() {
  InitConfig();
  if (BikeMenu* m = menu()) {
    LevelRun& run = LevelRun::of(engine());
    if (run.isRepositionedBike)
      transform().setPosition(run.newBikePos + Vec3(0, 2, 0));
    else
      run.newBikePos = transform().position();
    // The request is used up here. If the flag stayed set, the next bike would also be moved to
    // the old checkpoint instead of recording its own start.
    run.isRepositionedBike = false;
    // A replay or a fresh bike at a checkpoint destroys the bike before it took its stunt
    // labels down; they would hang there, full size or frozen small, over the new run.
    m->clearStuntLabels();
    // Any other stored value, including none at all, leaves the menu in the control mode it
    // already has.
    const std::string controls = engine().preferences().getString(prefkeys::Controls);
    if (controls == "UI") m->setTiltControls(false);
    if (controls == "Tilt") m->setTiltControls(true);
  }
}

// Finds the parts' bodies and colliders, which SetCollisions, the ride rig and the engine pitch
// use without looking them up again. The order matters: the handles must be filled before
// SetCollisions and the spin cap use them.
void BikeController::InitConfig() {
  if (input_) input_->setMultiTouchEnabled(true);
  crash = false;
  crashed = false;
  // A multiplayer bike does not get control here, so whoever runs the race decides when its rider
  // may start.
  if (!multiplayer) isControllable = true;
  // Starts the smoothed hips point at its target; from the origin it would sweep across the level
  // during the first ticks.
  tempPosition = worldPos(hipsPosition);
  if (auto* label = scoreText.tryGet()) label->color = scoreTextColor;

  rearBody_ = rearWheel->getComponent<RigidBody>();
  frontBody_ = frontWheel->getComponent<RigidBody>();
  bodyCollider_ = body->object().getComponent<Collider>();
  frontCollider_ = frontWheel->getComponent<Collider>();
  rearCollider_ = rearWheel->getComponent<Collider>();
  SetCollisions();
  rearBody_->setMaxAngularVelocity(speed);
  // The resting poses are taken from the rider and the centre of mass as they stand now, so this
  // must run before the first posture step moves either.
  poses = ride::Poses::from(character->transform().localPosition(), body->centreOfMass());

  if (auto camera = engine().findByTag("MainCamera")) {
    if (auto follow = camera->getComponent<SmoothFollow>()) follow->distance = 18;
    sideFollow_ = camera->getComponent<SideFollow>();
  }
}

// Each wheel overlaps the frame, so contacts between them would push the bike apart. The pairs are
// switched off by collider, which holds whatever layers the parts are on.
void BikeController::SetCollisions() {
  PhysicsWorld* world = world_;
  if (!world) return;
  world->ignoreCollision(*frontCollider_, *bodyCollider_);
  world->ignoreCollision(*rearCollider_, *bodyCollider_);
  // A layer the project does not define is skipped. Ignoring Motorcycle against itself also lets
  // separate bikes pass through each other.
  const auto motorcycle = engine().layers().indexOf("Motorcycle");
  const auto ragdoll = engine().layers().indexOf("Ragdoll");
  if (motorcycle && ragdoll) world->ignoreLayerCollision(*motorcycle, *ragdoll);
  if (motorcycle) world->ignoreLayerCollision(*motorcycle, *motorcycle);
}

// --- every frame tick ------------------------------------------------------------------

void BikeController::onTick() {
  if (effects::tyreLandingDue(ride.inAir, canPlayTireSound))
    if (sounds_) sounds_->PlayTireLandSound();
  particleSystem->setEmissionRate(effects::exhaustRate(isControllable, body->velocity().x));
  // SetControllFlags must come before SetSound and postureStep: it refreshes the input and raises
  // the pitch that both then use in the same tick.
  SetSpring();
  SetControllFlags();
  SetSound();
  ride::postureStep(ride, input, strengths(), poses, engine().time().delta(), *this);
  // The side-on camera draws back while the bike is in the air.
  if (auto* follow = sideFollow_.tryGet()) follow->airborne = ride.inAir && !crash;
}

// Only the y scale follows the distance between the rear wheel and the temp marker, so the spring
// models stretch along their length and keep their thickness.
void BikeController::SetSpring() {
  if (!isHarleyBike) return;
  const float s = effects::springScale(glm::distance(worldPos(rearWheel), worldPos(temp)));
  rigthSpring->transform().setLocalScale({1, s, 1});
  leftSpring->transform().setLocalScale({1, s, 1});
}

// Has three cases: a controlled bike reads its rider, an uncontrolled one that has not crashed
// only lets the hips point follow, and a crashed one leaves that point where it was.
void BikeController::SetControllFlags() {
  if (isControllable) {
    if (forMobile)
      SetMobileInputs();
    else
      SetKorrinEditorInputs();
    // These steps use the flags just read, so the input must be sampled before them.
    SetFlipParticles();
    SetHipsPosition();
    SetPitchForEngineSound();
  } else if (!crashed) {
    hipsFollow();
  }
  // Outside the branches, so a crash asked for through the flag is noticed even when the bike is
  // not under control.
  SetCrashState();
}

void BikeController::SetMobileInputs() { rider::clearRiderInput(input); }

// Collects one sample, from touches and tilt or from the menu's buttons and a joystick, and turns
// it into flags in a single place. Tilt needs a menu set to it; otherwise the button branch is
// taken, which works with no menu as well.
void BikeController::SetKorrinEditorInputs() {
  const InputService* in = input_;
  BikeMenu* m = menu();
  rider::RiderSample sample;
  if (mobileTest && m && m->isTiltControls()) {
    std::vector<rider::TouchReading> touches;
    // These starting values stand when there is no input service: landscape left, no acceleration,
    // a width of 0 and no touches.
    rider::TiltReading reading{usingAccelerometer, rider::kLandscapeLeft, 0, 0, {}};
    if (in) {
      for (const Touch& t : in->touches()) touches.push_back({static_cast<int>(t.phase), t.position.x});
      reading.orientation = static_cast<int>(in->orientation());
      reading.accelerationX = in->acceleration().x;
      reading.screenWidth = in->screenWidth();
    }
    // Assigned after the loop, so the reading covers all of this frame's touches.
    reading.touches = touches;
    sample.tilt = true;
    sample.tiltSample = rider::sampleTilt(reading);
  } else {
    sample.buttons = m ? m->heldButtons() : rider::ButtonReading{};
    if (in) {
      sample.buttons.joystickThrottle = in->key(keys::kJoystick1Button2);
      sample.buttons.joystickBrake = in->key(keys::kJoystick1Button1);
    }
  }
  // The feed sits between sampling and interpretation, so a recorded ride goes through the same
  // readRider as a live one.
  if (feed_) feed_->read(sample);
  rider::readRider(input, sample);
}

// Moves the hips point part of the way to a target beside the marker. With the marker at x = 5,
// the point at 4 and a factor of 0.5, leaning right aims at 5.1 and gives 4.55.
void BikeController::SetHipsPosition() {
  const float s = clamp01(ride.smooth);
  const Vec3 p = worldPos(hipsPosition);
  if (input.leftORright) {
    if (input.right) tempPosition = lerp(tempPosition, p + Vec3(0.1f, 0.1f, 0), s);
    if (input.left) tempPosition = lerp(tempPosition, p + Vec3(-0.1f, 0.05f, 0), s);
  } else {
    tempPosition = lerp(tempPosition, p, s);
  }
}

// The same easing as the neutral case of SetHipsPosition, without reading the input, for a bike
// nobody controls.
void BikeController::hipsFollow() {
  tempPosition = lerp(tempPosition, worldPos(hipsPosition), clamp01(ride.smooth));
}

// Uses the length of the wheel's spin, so rolling backwards counts the same as rolling forwards.
void BikeController::SetPitchForEngineSound() {
  const float spin = glm::length(rearBody_->angularVelocity());
  pitch = effects::controlledPitch(pitch, input.accelerate, spin, speed, engine().time().delta());
}

void BikeController::SetSound() {
  // Runs whether or not the bike is controlled. Without control it is the only step that changes
  // the pitch, since SetPitchForEngineSound is skipped.
  pitch = effects::settledPitch(pitch, engine().time().delta());
  if (sounds_) sounds_->setEnginePitch(pitch);
}

// --- every physics step ----------------------------------------------------------------

void BikeController::onPhysicsStep() {
  const LevelRun& run = LevelRun::of(engine());
  // The gates are built anew each step, so losing control or a change in the run's state takes
  // effect on the next physics step. The step length is the fixed one, not the frame's.
  const ride::StepGates gates{isControllable, run.isGameStart, run.lean(), engine().time().fixedStep()};
  ride::physicsStep(ride, input, strengths(), gates, *this);
}

// --- the ride rig over the bike's bodies -----------------------------------------------

Vec3 BikeController::bodyVelocity() const { return body->velocity(); }
Vec3 BikeController::bodyUp() const { return body->transform().up(); }
// The ride takes place in the x-y plane, so the turn about z is the pitch of the bike.
float BikeController::bodySpin() const { return body->angularVelocity().z; }
float BikeController::bodyAngularDrag() const { return body->angularDrag(); }
// Sums mass times squared distance from the common centre in the x-y plane. Two parts of mass 10
// at x = 0 and x = 2 have their centre at 1 and give 10 + 10 = 20. The parts' own inertia is not
// included.
float BikeController::swingInertia() const {
  std::array<const RigidBody*, 5> parts{body.tryGet(), nullptr, frontBody_.tryGet(), nullptr,
                                        rearBody_.tryGet()};
  // The forks' bodies are not cached, so they are looked up on each call; a missing fork or body
  // becomes a null entry that both loops skip.
  parts[1] = frontFork ? frontFork->getComponent<RigidBody>().tryGet() : nullptr;
  parts[3] = rearFork ? rearFork->getComponent<RigidBody>().tryGet() : nullptr;
  float mass = 0;
  Vec3 centre{0, 0, 0};
  for (const RigidBody* p : parts) {
    if (!p) continue;
    mass += p->mass();
    centre += p->worldCentreOfMass() * p->mass();
  }
  // Guards the division below; written this way round, the test also stops a mass that is not a
  // number.
  if (!(mass > 0)) return 0;
  centre /= mass;
  float inertia = 0;
  for (const RigidBody* p : parts) {
    if (!p) continue;
    const Vec3 d = p->worldCentreOfMass() - centre;
    inertia += p->mass() * (d.x * d.x + d.y * d.y);
  }
  return inertia;
}
Vec3 BikeController::bodyPosition() const { return body->transform().position(); }
float BikeController::bodyEulerZ() const { return body->transform().eulerAngles().z; }
Vec3 BikeController::frontWheelPosition() const { return worldPos(frontWheel); }
Vec3 BikeController::rearWheelPosition() const { return worldPos(rearWheel); }
float BikeController::rearWheelVelocityX() const { return rearBody_->velocity().x; }
float BikeController::rearWheelHalfHeight() const { return rearCollider_->bounds().extents().y; }
float BikeController::frontWheelHalfHeight() const { return frontCollider_->bounds().extents().y; }

// Gives nothing for a miss or when there is no physics world, and otherwise the tag of what was
// struck. The public hit field keeps the full result until the next cast of either kind, and a
// miss empties it.
std::optional<std::string> BikeController::castRay(const Vec3& origin, const Vec3& direction, float length) {
  hit = world_ ? world_->rayCast(origin, direction, length) : std::nullopt;
  if (!hit) return std::nullopt;
  const Collider* c = hit->collider.tryGet();
  // A hit whose collider handle is empty still counts as a hit, with an empty tag; callers must
  // not take that for a miss.
  return c ? c->object().tag() : std::string{};
}

std::optional<std::string> BikeController::castRayPastBike(const Vec3& origin, const Vec3& direction,
                                                           float length) {
  // The mask has one bit per layer. If Motorcycle is layer 8, bit 8 is cleared and the ray passes
  // through the bike's own parts; an undefined layer name leaves the mask unchanged.
  std::uint32_t layers = kDefaultRayLayers;
  for (const char* own : {"Motorcycle", "Ragdoll"})
    if (const auto i = engine().layers().indexOf(own)) layers &= ~(1u << *i);
  hit = world_ ? world_->rayCast(origin, direction, length, layers, false) : std::nullopt;
  if (!hit) return std::nullopt;
  const Collider* c = hit->collider.tryGet();
  return c ? c->object().tag() : std::string{};
}

// Forces and accelerations are passed straight on; only an impulse is followed by a check of the
// resulting spin.
void BikeController::rearWheelTorque(const Vec3& torque, Push mode) {
  RigidBody& wheel = *rearBody_;
  wheel.addTorque(torque, modeOf(mode));
  if (mode != Push::Impulse) return;
  // An impulse acts at once, so the spin cap is held at once too: the brake's huge impulse
  // then turns the wheel backwards at its cap instead of reaching the contact solver as a
  // spin of millions of radians per second, which throws the whole bike.
  const Vec3 w = wheel.angularVelocity();
  // Scaling the whole vector keeps the axis and direction: a spin of -240 about z with a cap of 60
  // is multiplied by 0.25 and becomes -60.
  const float spin = glm::length(w);
  if (spin > wheel.maxAngularVelocity() && spin > 0)
    wheel.setAngularVelocity(w * (wheel.maxAngularVelocity() / spin));
}
void BikeController::releaseRearWheelRotation() {
  // Position freezes are kept, and a wheel already free to turn is not written to, so repeated
  // calls change nothing.
  if (const int bits = rearBody_->constraints(); bits & Freeze::kRotation)
    rearBody_->setConstraints(bits & ~Freeze::kRotation);
}
void BikeController::bodyTorque(const Vec3& torque, Push mode) { body->addTorque(torque, modeOf(mode)); }
void BikeController::bodyForce(const Vec3& force, Push mode) { body->addForce(force, modeOf(mode)); }
void BikeController::bodyForceAt(const Vec3& force, const Vec3& point, Push mode) {
  body->addForceAtPoint(force, point, modeOf(mode));
}
Vec3 BikeController::bodyCenterOfMass() const { return body->centreOfMass(); }
// The comparison is with the body's present value, not the last request, so a slow drift is still
// applied once it adds up to more than the threshold.
void BikeController::setBodyCenterOfMass(const Vec3& local) {
  // Moving the centre of mass re-seats the body's joints: skip it when nothing moves.
  if (glm::distance(local, body->centreOfMass()) > 1e-5f) body->setCentreOfMass(local);
}
Vec3 BikeController::characterLocalPosition() const { return character->transform().localPosition(); }
void BikeController::setCharacterLocalPosition(const Vec3& p) { character->transform().setLocalPosition(p); }
void BikeController::hideInstructions() {
  if (BikeMenu* m = menu()) m->hideInstructions();
}
void BikeController::stopDirt() {
  if (auto* d = dirt.tryGet()) d->stop();
}
void BikeController::dirtAtRearWheel() {
  ParticleSystem* d = dirt.tryGet();
  if (!d) return;
  // Started only when stopped, so repeated calls move the running effect along with the wheel
  // instead of starting it over.
  if (!d->isPlaying()) d->play();
  d->object().transform().setPosition(worldPos(rearWheel));
}

}  // namespace stuntline
