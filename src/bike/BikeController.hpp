// The script component on the root of every bike template. It reads the rider's input
// every frame tick, drives the rear wheel and leans the body every physics step, probes
// for ground, sets the engine-sound pitch and poses the rider on the bike. The level's
// other scripts reach the newest bike through BikeController::instance and end a ride
// through its public `crash` and `isControllable` flags; a crash asked for through
// `crash` runs once, at the next frame tick (BikeCrash.cpp). Flips and air time score
// into the run's `score` (BikeStunts.cpp).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bike/BikeHandling.hpp"
#include "bike/BikeMenu.hpp"
#include "bike/BikeStatics.hpp"
#include "bike/RideRig.hpp"
#include "bike/RideStep.hpp"
#include "bike/RiderInput.hpp"
#include "bike/Stunts.hpp"
#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

class InputService;
class RiderFeed;
class SideFollow;
class PhysicsWorld;
class BikeSounds;

class BikeController : public Component, private RideRig {
 public:
  static constexpr std::string_view kTypeName = "BikeController";
  static void describe(FieldList<BikeController>& f);

  // --- run statics (per engine) -------------------------------------------------------
  static BikeStatics& statics(Engine& engine) { return engine.state<BikeStatics>(); }
  static BikeController* instance(Engine& engine) { return statics(engine).instance.tryGet(); }
  static int& score(Engine& engine) { return statics(engine).score; }
  static int& coinsCollected(Engine& engine) { return statics(engine).coinsCollected; }

  // --- template values ----------------------------------------------------------------
  bool mobileTest = false;
  bool isHarleyBike = false;
  Handle<SceneObject> leftSpring, rigthSpring, temp;
  bool forMobile = false;
  bool crash = false;
  bool crashed = false;
  bool isControllable = false;
  bool is2D = false;
  bool usingAccelerometer = false;
  Handle<RigidBody> body;
  Handle<SceneObject> frontFork, frontWheel, rearFork, rearWheel;
  float speed = 60;
  float groundedWeightFactor = 20;
  float inAirRotationSpeed = 15;
  float wheelieStrength = 30;
  Handle<SceneObject> character, characterRagdoll, camPoint;
  Handle<SceneObject> hips, leftHand, rightHand, leftFoot, rightFoot;
  Handle<SceneObject> hipsPosition, leftFootPosition, leftHandPosition, rightFootPosition, rightHandPosition;
  Handle<SceneObject> bodyTrigger;
  Handle<ParticleSystem> dirt, backflipParticle, frontflipParticle, particleSystem;
  Handle<TextLabel> scoreText;
  Color scoreTextColor;
  std::vector<std::string> bikeTextures, bikerTextures;
  std::vector<AssetPath> bikeModels;    // one per garage bike, drawn on the parts that draw a model
  std::vector<AssetPath> bikeHandling;  // one handling file per garage bike (BikeHandling.hpp)
  Handle<SceneObject> bikeBody, bikerBody, bikerRagdoll;
  bool multiplayer = false;

  // --- ride state ---------------------------------------------------------------------
  rider::InputFlags input;  // accelerate, brake, left, right, leftORright, inputXValue, inputYValue
  ride::State ride;         // onGround, inAir, canJump, smooth, accleX
  ride::Poses poses;        // initPos and the rider and centre-of-mass targets
  std::optional<RayHit> hit;
  stunts::Jump jump;  // AirTime, airScore of the jump under way
  float pitch = 0;
  Vec3 tempPosition{0, 0, 0};
  bool flip = false;
  bool canPlayTireSound = false;

  void onCreate() override;
  void onFirstFrame() override;
  void onTick() override;
  void onPhysicsStep() override;

  void SetPitchForEngineSound();
  // Draws the bike as garage bike `bike`: its model on the parts that draw one, its paint,
  // and the rider's outfit on the rider and the ragdoll; and gives it that bike's handling
  // from its file. On creation a bike is dressed as the stored "selected"; a race dresses
  // each rider's bike as he chose it in the room.
  void dressAs(int bike);
  // How the bike rides now: its strengths, the frame's mass and the swing arm's travel.
  BikeHandling handling() const;
  // How many garage bikes this bike can be dressed as: one paint and one outfit each.
  int bikeChoices() const { return static_cast<int>(std::min(bikeTextures.size(), bikerTextures.size())); }
  // The crashed rider's ragdoll takes the rider's place (put where the rider sits, with
  // the bike's motion) and leaves the bike. The crash does it for a single-player bike;
  // a race does it on every peer when its rider crashes.
  void swapInRagdoll();
  // Waits 3 s of game time, then reports the lost ride to the menu controller.
  Sequence LoadGameOver();

  // Ride-measurement access to the parts' bodies (empty before the first frame).
  RigidBody* rearWheelBody() const { return rearBody_.tryGet(); }
  RigidBody* frontWheelBody() const { return frontBody_.tryGet(); }

 private:
  Sequence waitForPlayable();
  void InitConfig();
  void SetCollisions();
  void setBikeTextures();
  // Takes on the handling in garage bike `bike`'s file; a file that cannot be read or is
  // refused leaves the handling as it is, with a log line naming the file.
  void takeHandlingOf(int bike);
  void SetControllFlags();
  void SetMobileInputs();
  void SetKorrinEditorInputs();
  void SetFlipParticles();
  void SetCrashState();
  void crashNow();
  void pinRider();
  void SetHipsPosition();
  void hipsFollow();
  // Raise the rider model to jumpPosition over about 0.2 s, then lower it back to initPos.
  Sequence CharJump();
  Sequence GobackToInitPos();
  // Wait 0.5 s (0.3 s) of game time, then shrink the flip (air-time) label away.
  Sequence DisableFlipText();
  Sequence DisableAirTimeText();
  void SetSound();
  void SetSpring();
  void airTimeStep();
  void landingPayout();
  void flipReward(stunts::Flip flip);
  void showScore();
  ride::Strengths strengths() const {
    return {speed, groundedWeightFactor, inAirRotationSpeed, wheelieStrength};
  }
  BikeMenu* menu() const { return menu_; }

  // RideRig over the bike's rigid bodies.
  Vec3 bodyVelocity() const override;
  Vec3 bodyUp() const override;
  float bodySpin() const override;
  float bodyAngularDrag() const override;
  float swingInertia() const override;
  Vec3 bodyPosition() const override;
  float bodyEulerZ() const override;
  Vec3 frontWheelPosition() const override;
  Vec3 rearWheelPosition() const override;
  float rearWheelVelocityX() const override;
  float rearWheelHalfHeight() const override;
  float frontWheelHalfHeight() const override;
  std::optional<std::string> castRay(const Vec3& origin, const Vec3& direction, float length) override;
  std::optional<std::string> castRayPastBike(const Vec3& origin, const Vec3& direction,
                                             float length) override;
  void rearWheelTorque(const Vec3& torque, Push mode) override;
  void releaseRearWheelRotation() override;
  void bodyTorque(const Vec3& torque, Push mode) override;
  void bodyForce(const Vec3& force, Push mode) override;
  void bodyForceAt(const Vec3& force, const Vec3& worldPoint, Push mode) override;
  Vec3 bodyCenterOfMass() const override;
  void setBodyCenterOfMass(const Vec3& local) override;
  Vec3 characterLocalPosition() const override;
  void setCharacterLocalPosition(const Vec3& p) override;
  void hideInstructions() override;
  void stopDirt() override;
  void dirtAtRearWheel() override;
  void airborneStep() override { airTimeStep(); }
  void landed() override { landingPayout(); }

  // Engine services, looked up once on creation (they live as long as the game).
  BikeMenu* menu_ = nullptr;
  InputService* input_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  RiderFeed* feed_ = nullptr;     // a ride's recorder or replay, when the game has one
  BikeSounds* sounds_ = nullptr;  // the bike's sound effects, when the game has a player

  Handle<RigidBody> rearBody_, frontBody_;
  Handle<Collider> bodyCollider_, frontCollider_, rearCollider_;
  Handle<SideFollow> sideFollow_;  // the level camera's side-on follow, found once
};

}  // namespace stuntline
