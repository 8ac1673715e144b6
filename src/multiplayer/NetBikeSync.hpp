// The bike-state components of a race bike: on the owner they write the bike's state
// into their network identity's state stream; on every other peer they read it and, every
// physics step, pull the copy towards it (BikeSmoothing.hpp). A state from a peer is
// checked whole (types, count, finite values within range) before any of it is kept; a
// copy stays where it was made until its first good state arrives.
//
//   NetBikeSync   inputs, position, rotation, velocity and tilt of its `mainBody`, and the
//                 rider's distance to the finish as his own trigger measures it (the
//                 opponents' progress bars fill from it); snap 10, factor 60; the owner's
//                 bike is controllable from creation, and the copy's controller rides with
//                 the owner's inputs
//   NetBikeSync1  position and rotation of its own object; snap 15, factor 5
//   NetBikeSync2  position, rotation and velocity of its own object; snap 15, factor 5
#pragma once

#include <optional>
#include <string>

#include "bike/BikeController.hpp"
#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "multiplayer/BikeSmoothing.hpp"
#include "multiplayer/BikeStateFormat.hpp"
#include "platform/net/StateStream.hpp"
#include "platform/physics/RigidBody.hpp"

namespace stuntline {

// What the three share: the target state, the renaming on creation, the smoothing.
class BikeStateFollower : public Component, public net::StateStreamer {
 public:
  Vec3 correctPlayerPos{0, 0, 0};
  Quat correctPlayerRot{0, 0, 0, 0};
  Vec3 currentVelocity{0, 0, 0};
  float updateTime = 0;

  bool hasState() const { return hasState_; }
  bool isMine() const;

 protected:
  // Appends the identity number to the object's name (Bike -> Bike1001).
  void nameAfterIdentity();
  // On a copy: moves `moved` towards the target; the distance is measured from `measured`.
  void follow(SceneObject& measured, SceneObject& moved, RigidBody* body, float snap, float factor);
  // Keeps a state read whole and checked; a bad one is dropped with one log line (false).
  bool accept(const Vec3& position, const Quat& rotation, const Vec3& velocity);
  void refuse(const std::string& why);

 private:
  bool hasState_ = false;
};

class NetBikeSync : public BikeStateFollower {
 public:
  static constexpr std::string_view kTypeName = "NetBikeSync";
  static constexpr float kSnapDistance = 10;
  static constexpr float kSmoothing = 60;
  static constexpr int kRate = 60;
  // Streamed for the distance to the finish while the rider's trigger has not measured it.
  static constexpr float kNotMeasured = race::BikeStateLayout::kNotMeasured;

  Handle<BikeController> controllerScript;
  Handle<RigidBody> rigid;
  Handle<SceneObject> cameraScript;
  Handle<SceneObject> mainBody;
  float accleX = 0;
  bool crash = false, crashed = false;
  bool accelerate = false, brake = false, left = false, right = false, leftORright = false, flip = false;
  // The rider's distance to the finish, last received; empty until one measured arrives.
  std::optional<float> riderToFinish;

  static void describe(FieldList<NetBikeSync>& f) {
    f.field("cameraScript", &NetBikeSync::cameraScript)
        .field("mainBody", &NetBikeSync::mainBody)
        .field("crash", &NetBikeSync::crash)
        .field("crashed", &NetBikeSync::crashed);
  }

  void onCreate() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;
  void onStateStream(net::StateStream& stream) override;
};

class NetBikeSync1 : public BikeStateFollower {
 public:
  static constexpr std::string_view kTypeName = "NetBikeSync1";
  static constexpr float kSnapDistance = 15;
  static constexpr float kSmoothing = 5;
  static void describe(FieldList<NetBikeSync1>&) {}

  void onCreate() override { nameAfterIdentity(); }
  void onPhysicsStep() override;
  void onStateStream(net::StateStream& stream) override;
};

class NetBikeSync2 : public BikeStateFollower {
 public:
  static constexpr std::string_view kTypeName = "NetBikeSync2";
  static constexpr float kSnapDistance = 15;
  static constexpr float kSmoothing = 5;
  Handle<RigidBody> rigid;
  static void describe(FieldList<NetBikeSync2>&) {}

  void onCreate() override;
  void onPhysicsStep() override;
  void onStateStream(net::StateStream& stream) override;
};

}  // namespace stuntline
