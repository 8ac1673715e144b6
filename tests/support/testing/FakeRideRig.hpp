// A bike without a world for the ride-rule tests: readings are plain fields, every push
// is recorded, and the ground probe answers from a queue of ray results.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bike/RideRig.hpp"

namespace stuntline::testing {

class FakeRideRig : public RideRig {
 public:
  struct Pushed {
    enum class On { RearWheel, Body, BodyAt } on;
    enum class What { Torque, Force } what;
    Vec3 value;
    Push mode;
    // Filled in for BodyAt pushes only; the others leave it out and it stays zero.
    Vec3 point{0, 0, 0};
  };
  struct Ray {
    Vec3 origin, direction;
    float length;
  };

  Vec3 velocity{0, 0, 0}, up{0, 1, 0}, bodyPos{0, 1, 0}, frontPos{1, 0.4f, 0}, rearPos{-1, 0.4f, 0};
  float spin = 0, angularDrag = 0.4f, swing = 0;  // a still bike: no spin to damp
  float eulerZ = 0, rearVelocityX = 0, rearHalf = 0.4f, frontHalf = 0.35f;
  std::deque<std::optional<std::string>> rayAnswers;  // empty: every ray misses, unless
  std::optional<float> groundY;  // set: a flat "Ground" at this height answers the rays left
  Vec3 com{0, 0, 0}, character{0, 0.5f, 0};

  // All kinds of push share this one list in call order, so a test can check their sequence as
  // well as their values.
  std::vector<Pushed> pushes;
  std::vector<Ray> rays;
  // Each counter belongs to one override below and goes up by one per call.
  int releases = 0, hidden = 0, dirtStops = 0, dirtAtWheel = 0, airborne = 0, landings = 0;

  Vec3 bodyVelocity() const override { return velocity; }
  Vec3 bodyUp() const override { return up; }
  Vec3 bodyPosition() const override { return bodyPos; }
  float bodyEulerZ() const override { return eulerZ; }
  float bodySpin() const override { return spin; }
  float bodyAngularDrag() const override { return angularDrag; }
  float swingInertia() const override { return swing; }
  Vec3 frontWheelPosition() const override { return frontPos; }
  Vec3 rearWheelPosition() const override { return rearPos; }
  float rearWheelVelocityX() const override { return rearVelocityX; }
  float rearWheelHalfHeight() const override { return rearHalf; }
  float frontWheelHalfHeight() const override { return frontHalf; }
  std::optional<std::string> castRay(const Vec3& o, const Vec3& d, float length) override {
    rays.push_back({o, d, length});
    if (rayAnswers.empty()) {
      // The ray reaches the plane when it points down at it and the plane is within length.
      if (!groundY || o.y < *groundY || d.y >= 0) return std::nullopt;
      return (o.y - *groundY) / -d.y <= length ? std::optional<std::string>("Ground") : std::nullopt;
    }
    auto a = rayAnswers.front();
    rayAnswers.pop_front();
    return a;
  }
  std::optional<std::string> castRayPastBike(const Vec3& o, const Vec3& d, float length) override {
    return castRay(o, d, length);
  }
  void rearWheelTorque(const Vec3& t, Push m) override {
    pushes.push_back({Pushed::On::RearWheel, Pushed::What::Torque, t, m});
  }
  void releaseRearWheelRotation() override { ++releases; }
  void bodyTorque(const Vec3& t, Push m) override {
    pushes.push_back({Pushed::On::Body, Pushed::What::Torque, t, m});
  }
  void bodyForce(const Vec3& f, Push m) override {
    pushes.push_back({Pushed::On::Body, Pushed::What::Force, f, m});
  }
  void bodyForceAt(const Vec3& f, const Vec3& p, Push m) override {
    pushes.push_back({Pushed::On::BodyAt, Pushed::What::Force, f, m, p});
  }
  Vec3 bodyCenterOfMass() const override { return com; }
  void setBodyCenterOfMass(const Vec3& c) override { com = c; }
  Vec3 characterLocalPosition() const override { return character; }
  void setCharacterLocalPosition(const Vec3& p) override { character = p; }
  void hideInstructions() override { ++hidden; }
  void stopDirt() override { ++dirtStops; }
  void dirtAtRearWheel() override { ++dirtAtWheel; }
  void airborneStep() override { ++airborne; }
  void landed() override { ++landings; }
};

}  // namespace stuntline::testing
