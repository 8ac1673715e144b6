// The physics alone, pinned: a small fixed scene of the kinds of pieces the bike is made of
// (a frame on two wheels held by hinges, a rider held by a configurable joint with a spring,
// a loose crate, a ramp and the ground) stepped a fixed number of times through the physics
// layer, its final state hashed bit for bit. The ride hashes pin the whole game; this one
// says whether a change of them comes from the physics layer (or the library under it)
// or from the game. A deliberate change of the physics repins it: run the test, and put
// the hash it prints in kPinnedHash.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/physics/RigidBody.hpp"
#include "testing/PhysicsFixture.hpp"

namespace stuntline::testing {
namespace {

constexpr std::uint64_t kPinnedHash = 0x6f8c756ed885ecaa;
constexpr int kSteps = 400;  // 4 s at the bike's 100 steps a second

const char* kScene = R"([
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 10]}]},
  {"name": "Ramp", "position": [6, 0, 0], "rotation": [0, 0, 15],
   "components": [{"type": "BoxCollider", "size": [4, 0.4, 4]}]},
  {"name": "Frame", "position": [0, 1.2, 0], "components": [
     {"type": "BoxCollider", "size": [1.6, 0.3, 0.4]},
     {"type": "RigidBody", "mass": 120, "velocity": [4, 0, 0], "angularDrag": 0.05}]},
  {"name": "Rear", "position": [-0.7, 0.8, 0], "components": [
     {"type": "CylinderCollider", "radius": 0.35, "height": 0.2, "direction": 2, "friction": 1},
     {"type": "RigidBody", "mass": 10, "velocity": [4, 0, 0], "angularVelocity": [0, 0, -11]},
     {"type": "HingeJoint", "connectedBody": "Frame", "anchor": [0, 0, 0], "axis": [0, 0, 1]}]},
  {"name": "Front", "position": [0.7, 0.8, 0], "components": [
     {"type": "CylinderCollider", "radius": 0.35, "height": 0.2, "direction": 2, "friction": 1},
     {"type": "RigidBody", "mass": 10, "velocity": [4, 0, 0], "angularVelocity": [0, 0, -11]},
     {"type": "HingeJoint", "connectedBody": "Frame", "anchor": [0, 0, 0], "axis": [0, 0, 1]}]},
  {"name": "Rider", "position": [-0.1, 1.8, 0], "components": [
     {"type": "CapsuleCollider", "radius": 0.2, "height": 0.9, "direction": 1},
     {"type": "RigidBody", "mass": 70, "velocity": [4, 0, 0]},
     {"type": "ConfigurableJoint", "connectedBody": "Frame", "anchor": [0, -0.45, 0],
      "xMotion": "locked", "yMotion": "limited", "zMotion": "locked", "linearLimit": 0.1,
      "linearSpring": 8000, "linearDamper": 200,
      "angularXMotion": "locked", "angularYMotion": "locked", "angularZMotion": "limited", "angularZLimit": 20}]},
  {"name": "Crate", "position": [9, 3, 0.3], "rotation": [10, 20, 30], "components": [
     {"type": "BoxCollider", "size": [0.6, 0.6, 0.6], "bounciness": 0.3},
     {"type": "RigidBody", "mass": 15}]}
])";

// FNV-1a over the bytes of 32-bit words, low byte first.
struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) {
      h ^= (w >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  void number(float v) { word(std::bit_cast<std::uint32_t>(v)); }
  void vec(const Vec3& v) {
    number(v.x);
    number(v.y);
    number(v.z);
  }
};

class PhysicsDeterminism : public PhysicsTest {
 protected:
  // The scene built afresh and stepped `steps` times; the hash of every body's pose and
  // motion, in the scene's order.
  std::uint64_t ride(int steps) {
    engine.time().setFixedStep(0.01);
    load(kScene);
    this->steps(steps);
    Fnv fnv;
    for (const char* name : {"Frame", "Rear", "Front", "Rider", "Crate"}) {
      const SceneObject& o = object(name);
      const RigidBody& body = get<RigidBody>(name);
      fnv.vec(o.transform().position());
      const Quat q = o.transform().rotation();
      for (float c : {q.x, q.y, q.z, q.w}) fnv.number(c);
      fnv.vec(body.velocity());
      fnv.vec(body.angularVelocity());
    }
    return fnv.h;
  }
  void clear() {
    for (const auto& r : std::vector(engine.roots())) engine.destroy(*r);
    engine.flushDestroys();
  }
};

std::string hex(std::uint64_t h) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

TEST_F(PhysicsDeterminism, TheFixedSceneEndsOnItsPinnedHash) {
  const std::uint64_t hash = ride(kSteps);
  // The scene does something worth pinning: the bike has moved on and the crate has come down.
  EXPECT_GT(object("Frame").transform().position().x, 4.0f);
  EXPECT_LT(object("Crate").transform().position().y, 1.0f);
  EXPECT_EQ(engine.log().lines().size(), 0u) << "the scene loads and runs without a word";
  EXPECT_EQ(hex(hash), hex(kPinnedHash))
      << "the physics' final state changed; if on purpose, pin the new hash";
}

TEST_F(PhysicsDeterminism, TheSameSceneSteppedAgainInTheSameWorldHashesAlike) {
  const std::uint64_t first = ride(kSteps);
  clear();
  EXPECT_EQ(hex(ride(kSteps)), hex(first));
  clear();
  EXPECT_NE(hex(ride(kSteps - 1)), hex(first)) << "one step fewer is another state";
}

}  // namespace
}  // namespace stuntline::testing
