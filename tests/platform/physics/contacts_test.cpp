// Trigger entry and exit, collision entry, and ignoring by collider pair and by layer.
#include "testing/PhysicsFixture.hpp"

namespace stuntline::testing {
namespace {

// A static trigger box around y = 3 and a ball falling through it from y = 6.
const char* kGate =
    R"({"name": "Gate", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]},
        {"type": "ContactRecorder"}]})";

// The collider sits on a child of the body, so both objects carry a recorder: one crossing must be
// reported to the collider's object and to the body's object, once each.
TEST_F(PhysicsTest, ABodyPassingThroughATriggerEntersAndLeavesOnce) {
  load(std::string("[") + kGate + R"(,
      {"name": "Ball", "position": [0, 6, 0], "components": [{"type": "RigidBody"}, {"type": "ContactRecorder"}],
       "children": [{"name": "Shell", "components": [{"type": "SphereCollider", "radius": 0.3}, {"type": "ContactRecorder"}]}]}])");
  steps(150);
  // There is no ground, so the ball falls right through. Stopping here if it has not passed the
  // gate keeps the exit counts below from being judged too early.
  ASSERT_LT(object("Ball").transform().position().y, 0);
  for (const char* who : {"Gate", "Ball", "Ball/Shell"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(get<ContactRecorder>(who).entries, 1);
    EXPECT_EQ(get<ContactRecorder>(who).exits, 1);
    // Touching a trigger must not count as a collision.
    EXPECT_EQ(get<ContactRecorder>(who).collisions, 0);
  }
  const Contact& seenByGate = get<ContactRecorder>("Gate").last;
  // The two fields differ when the collider is on a child: otherObject is the one holding the
  // collider, otherBodyObject the one holding the RigidBody.
  EXPECT_TRUE(seenByGate.otherObject.refersTo(&object("Ball/Shell")));
  EXPECT_TRUE(seenByGate.otherBodyObject.refersTo(&object("Ball")));
  EXPECT_TRUE(get<ContactRecorder>("Ball").last.otherObject.refersTo(&object("Gate")));
}

TEST_F(PhysicsTest, ABodyDeactivatedOrDestroyedInsideATriggerReportsTheExit) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    load(std::string("[") + kGate + R"(,
        {"name": "Ball", "position": [0, 3, 0], "components": [{"type": "SphereCollider", "radius": 0.3},
          {"type": "RigidBody", "useGravity": false}]}])");
    // The ball starts in the middle of the gate and has no gravity, so it stays there. An exit can
    // then come just from the deactivation or the destruction, not from movement.
    steps(5);
    ContactRecorder& gate = get<ContactRecorder>("Gate");
    EXPECT_EQ(gate.entries, 1);
    if (destroy) {
      engine.destroy(object("Ball"));
      // Ordinary steps follow the destroy, without an explicit flush, so the exit has to be
      // delivered in the normal course of stepping.
      steps(3);
      EXPECT_EQ(gate.exits, 1);
      // The ball is gone by now, so the recorded contact may hold an empty handle or one whose
      // object no longer exists, but not a live object.
      EXPECT_TRUE(gate.last.otherObject.empty() || !gate.last.otherObject.exists());
    } else {
      object("Ball").setActive(false);
      steps(3);
      EXPECT_EQ(gate.exits, 1);
      // Switching the ball back on while it is still inside counts as a new entry, the second, and
      // leaves the exit count at 1.
      object("Ball").setActive(true);
      steps(3);
      EXPECT_EQ(gate.entries, 2);
      EXPECT_EQ(gate.exits, 1);
      // Needed in this branch alone, as the other one has already destroyed its ball.
      engine.destroy(object("Ball"));
    }
    engine.destroy(object("Gate"));
    engine.flushDestroys();
  }
}

TEST_F(PhysicsTest, TwoTriggersReportEntryAndExitToEachOther) {
  // A kinematic trigger carried through a static one.
  load(std::string("[") + kGate + R"(,
      {"name": "Probe", "position": [-5, 3, 0], "components": [{"type": "RigidBody", "isKinematic": true},
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.3}, {"type": "ContactRecorder"}]}])");
  for (int i = 0; i < 100; ++i) {
    // The probe goes from x = -5 to 5 in moves of 0.1. With its radius of 0.3 it overlaps the gate
    // from about -1.3 to 1.3, some 26 steps, so the single entry also shows that staying inside is
    // not reported again. The moves are small beside the gate's width of 2, so it cannot skip over
    // it.
    object("Probe").transform().translate({0.1f, 0, 0});
    steps(1);
  }
  for (const char* who : {"Gate", "Probe"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(get<ContactRecorder>(who).entries, 1);
    EXPECT_EQ(get<ContactRecorder>(who).exits, 1);
  }
}

TEST_F(PhysicsTest, ABallLandingReportsOneCollisionEntryToBothSides) {
  load(
      std::string("[") +
      R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]},
        {"type": "ContactRecorder"}]},
      {"name": "Ball", "position": [0, 2, 0], "components": [{"type": "SphereCollider"}, {"type": "RigidBody"},
        {"type": "ContactRecorder"}]}])");
  // Three seconds are far more than the fall takes, so the ball spends most of them resting. The
  // count of one collision shows that a lasting contact is reported at its start and not on later
  // steps.
  steps(150);
  EXPECT_NEAR(object("Ball").transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(get<ContactRecorder>("Ball").collisions, 1);
  EXPECT_EQ(get<ContactRecorder>("Ground").collisions, 1);
  EXPECT_EQ(get<ContactRecorder>("Ball").entries, 0);
  const Contact& ground = get<ContactRecorder>("Ground").last;
  EXPECT_TRUE(ground.otherObject.refersTo(&object("Ball")));
  // Each side gets the normal pointing towards itself from the other, so the two records of one
  // landing have opposite signs.
  EXPECT_NEAR(ground.normal.y, -1, 1e-3f);  // from the ball towards the ground
  const Contact& ball = get<ContactRecorder>("Ball").last;
  EXPECT_TRUE(ball.otherObject.refersTo(&object("Ground")));
  // The ball's centre drops from 2 to 0.5, and a fall of 1.5 m ends at roughly 5.4 m/s. The bound
  // of 4 leaves room for the step size.
  EXPECT_LT(ball.relativeVelocity.y, -4);  // it came down at about 5 m/s
  EXPECT_NEAR(ball.normal.y, 1, 1e-3f);
}

// `layers` picks ignoring by layer over ignoring by collider pair; `reversed` swaps the two
// arguments, which must make no difference.
struct IgnoreCase {
  std::string name;
  bool layers;
  bool reversed;
};

TEST_F(PhysicsTest, IgnoredPairsAndLayersPassThroughEitherWayRound) {
  const IgnoreCase cases[] = {{"pair", false, false},
                              {"pair reversed", false, true},
                              {"layers", true, false},
                              {"layers reversed", true, true}};
  for (const IgnoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(
        R"([{"name": "Ground", "layer": "Track", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
             {"name": "Ball", "layer": "Motorcycle", "position": [0, 0.5, 0], "components": [{"type": "SphereCollider"},
               {"type": "RigidBody"}, {"type": "ContactRecorder"}]}])");
    // The ball is let settle first, so ignoring has to undo a contact that already exists, which
    // is harder than preventing a new one. This contact is also the first of the two collisions
    // counted at the end.
    steps(20);  // resting on the ground, touching
    ASSERT_NEAR(object("Ball").transform().position().y, 0.5f, 0.02f);
    const Collider& ground = get<BoxCollider>("Ground");
    const Collider& ball = get<SphereCollider>("Ball");
    if (c.layers) {
      c.reversed ? world.ignoreLayerCollision(10, 8) : world.ignoreLayerCollision(8, 10);
      // Asked both ways round whichever way it was set, since the setting belongs to the pair and
      // not to an order.
      EXPECT_TRUE(world.layerCollisionIgnored(10, 8));
      EXPECT_TRUE(world.layerCollisionIgnored(8, 10));
    } else {
      c.reversed ? world.ignoreCollision(ground, ball) : world.ignoreCollision(ball, ground);
      EXPECT_TRUE(world.collisionIgnored(ground, ball));
    }
    // In 0.6 s of free fall the ball drops about 1.8 m, from 0.5 to near -1.3, well past the bound
    // of -0.5.
    steps(30);
    EXPECT_LT(object("Ball").transform().position().y, -0.5f) << "falls through";
    // Turned back on: a second ball dropped on the ground lands.
    if (c.layers)
      world.ignoreLayerCollision(8, 10, false);
    else
      world.ignoreCollision(ground, ball, false);
    // The same ball is lifted back above the ground. A teleport keeps the velocity, so the speed
    // gained while falling has to be cleared by hand for the drop to start from rest.
    object("Ball").transform().setPosition({0, 2, 0});
    get<RigidBody>("Ball").setVelocity({0, 0, 0});
    steps(100);
    EXPECT_NEAR(object("Ball").transform().position().y, 0.5f, 0.02f) << "lands again";
    // One collision from the first rest and one from this landing; passing through while ignored
    // added none.
    EXPECT_EQ(get<ContactRecorder>("Ball").collisions, 2);
    engine.destroy(object("Ground"));
    engine.destroy(object("Ball"));
    engine.flushDestroys();
  }
}

}  // namespace
}  // namespace stuntline::testing
