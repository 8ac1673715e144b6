// The ride hash kept across frames: a hasher that keeps its list of bodies gives the hash
// of a fresh walk of the scene after every kind of change to the scene's shape.
#include <functional>
#include <initializer_list>
#include <string>

#include "replay/RideHash.hpp"
#include "testing/PhysicsFixture.hpp"

namespace stuntline::testing {
namespace {

// A falling ball as a scene object's JSON text.
std::string ball(const std::string& name, float x) {
  std::string text = R"({"name": ")";
  text += name;
  text += R"(", "position": [)";
  text += std::to_string(x);
  text += R"(, 2, 0], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody"}]})";
  return text;
}

// A scene's list of objects.
std::string objects(std::initializer_list<std::string> list) {
  std::string text = "[";
  for (const std::string& o : list) {
    if (text.size() > 1) text += ", ";
    text += o;
  }
  return text + "]";
}

struct ShapeChange {
  const char* what;
  std::function<void(PhysicsTest&)> change;
};

TEST_F(PhysicsTest, AKeptBodyListHashesAsAFreshWalkAfterEveryChangeOfTheScene) {
  load(objects({kGround, ball("First", 0), ball("Second", 3), ball("Third", 6),
                R"({"name": "Holder", "position": [9, 0, 0]})"}));
  const ShapeChange changes[] = {
      {"nothing", [](PhysicsTest&) {}},
      {"a body added", [](PhysicsTest& t) { t.load(objects({ball("Fourth", 12)})); }},
      {"a body moved under another object",
       [](PhysicsTest& t) { t.object("First").setParent(&t.object("Holder")); }},
      {"an object marked for destroy", [](PhysicsTest& t) { t.engine.destroy(t.object("Second")); }},
      {"a destroyed object freed", [](PhysicsTest& t) { t.engine.flushDestroys(); }},
      {"a body component destroyed",
       [](PhysicsTest& t) { t.engine.destroy(t.get<RigidBody>("Holder/First")); }},
      {"a body component added", [](PhysicsTest& t) { t.object("Holder").addComponent<RigidBody>(); }},
      {"a body moved back to the roots", [](PhysicsTest& t) { t.object("Holder/First").setParent(nullptr); }},
  };
  RideStateHasher hasher;
  for (const ShapeChange& c : changes) {
    SCOPED_TRACE(c.what);
    c.change(*this);
    EXPECT_EQ(hasher.hash(engine), hashRideState(engine));
    steps(3);
    EXPECT_EQ(hasher.hash(engine), hashRideState(engine));
  }
}

}  // namespace
}  // namespace stuntline::testing
