// Rigid bodies: force modes, freeze bits, the spin cap, the centre of mass, teleports and
// the freeze of a body whose numbers turn non-finite.
#include <cmath>

#include "testing/PhysicsFixture.hpp"

namespace stuntline::testing {
namespace {

// Builds a one-object scene as JSON text. `extra` is pasted straight after the mass, still inside
// the RigidBody object, so it has to begin with a comma, as in ", \"constraints\": 30". Gravity
// and angular drag are off and the spin limit is raised to 1000, so that what a test measures
// comes from its own pushes.
std::string floatingSphere(float mass, const std::string& extra = "") {
  return R"([{"name": "Ball", "components": [{"type": "SphereCollider", "radius": 0.5},
             {"type": "RigidBody", "useGravity": false, "angularDrag": 0, "maxAngularVelocity": 1000, "mass": )" +
         std::to_string(mass) + extra + "}]}]";
}

// One row of the mode table. It covers the linear push; the matching spin is worked out inside the
// test, because it also needs the sphere's inertia.
struct ModeCase {
  ForceMode mode;
  float mass;
  float expectedDv;  // for a push of 10 over one 0.02 s step
};

TEST_F(PhysicsTest, EachForceModeChangesVelocityAsItsMassRuleSays) {
  const ModeCase cases[] = {
      {ForceMode::Force, 1, 10 * 0.02f},
      {ForceMode::Force, 4, 10 * 0.02f / 4},
      {ForceMode::Acceleration, 1, 10 * 0.02f},
      {ForceMode::Acceleration, 4, 10 * 0.02f},
      {ForceMode::Impulse, 1, 10},
      {ForceMode::Impulse, 4, 10.0f / 4},
      {ForceMode::VelocityChange, 1, 10},
      {ForceMode::VelocityChange, 4, 10},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " mass " + std::to_string(c.mass));
    // The ball is loaded afresh for each row, so it starts at rest and the velocity read after the
    // step equals the change. For Force on 4 kg that is 10 * 0.02 / 4 = 0.05 m/s, while
    // Acceleration gives 0.2 m/s whatever the mass.
    load(floatingSphere(c.mass));
    RigidBody& body = get<RigidBody>("Ball");
    body.addForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.expectedDv, 1e-4f);
    EXPECT_NEAR(body.velocity().y, 0, 1e-6f);
    // Torque: a solid sphere of radius 0.5 has inertia 0.4 m r^2.
    const float inertia = 0.4f * c.mass * 0.25f;
    // (A torque of 1 keeps the spin below Bullet's own limit of a quarter turn per step.)
    const float spin = c.mode == ForceMode::Force          ? 0.02f / inertia
                       : c.mode == ForceMode::Acceleration ? 0.02f
                       : c.mode == ForceMode::Impulse      ? 1 / inertia
                                                           : 1;
    // With 4 kg the inertia is 0.4 * 4 * 0.25 = 0.4, so Force gives 0.05 rad/s and Impulse 2.5.
    // The fastest row is Impulse on 1 kg, 10 rad/s. A torque of 10 there would ask for 100 rad/s,
    // or 2 rad in a step, which is more than the quarter turn of about 1.57.
    body.addTorque({0, 0, 1}, c.mode);
    steps(1);
    // The tolerance scales with the expected spin, since the rows run from 0.02 to 10 rad/s and
    // one fixed margin would be too loose for the slow ones.
    EXPECT_NEAR(body.angularVelocity().z, spin, spin * 1e-4f);
    // The ball goes before the next row loads another of the same name, so that the lookup by
    // "Ball" stays unambiguous.
    engine.destroy(object("Ball"));
    engine.flushDestroys();
  }
}

TEST_F(PhysicsTest, ForceAtAPointOffTheCentrePushesAndTurns) {
  load(floatingSphere(2));
  RigidBody& body = get<RigidBody>("Ball");
  // No step follows, so the impulse has to show in the velocities at once: 10 / 2 kg = 5 m/s
  // upwards. The point lies 1 m along +x from the centre, and (1, 0, 0) x (0, 10, 0) points along
  // +z, which gives the sign of the spin.
  body.addForceAtPoint({0, 10, 0}, {1, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(body.velocity().y, 5, 1e-4f);
  EXPECT_GT(body.angularVelocity().z, 0);  // lifting the +x side turns it counter-clockwise
}

// A zero in spinSign demands a spin of exactly zero on that axis; any other value demands a
// clearly positive one, above 0.5 rad/s. The last row also freezes the position, to show that this
// does not stop the free axis from turning.
struct FreezeCase {
  int bits;
  Vec3 torque;
  Vec3 spinSign;  // which spin components may be non-zero
};

TEST_F(PhysicsTest, TorqueAboutZRespectsTheFreezeBits) {
  const FreezeCase cases[] = {
      {0, {0, 0, 5}, {0, 0, 1}},
      {Freeze::kRotationZ, {0, 0, 5}, {0, 0, 0}},
      {Freeze::kRotationX | Freeze::kRotationY, {5, 5, 5}, {0, 0, 1}},
      {Freeze::kRotation, {5, 5, 5}, {0, 0, 0}},
      {Freeze::kPosition | Freeze::kRotationX | Freeze::kRotationY, {0, 0, 5}, {0, 0, 1}},
  };
  for (const FreezeCase& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits));
    load(floatingSphere(1, ", \"constraints\": " + std::to_string(c.bits)));
    RigidBody& body = get<RigidBody>("Ball");
    const Quat start = object("Ball").transform().rotation();
    // The torque is given again before each of the ten steps, so a freeze that held for the first
    // step and then leaked would show up.
    for (int i = 0; i < 10; ++i) {
      body.addTorque(c.torque);
      steps(1);
    }
    const Vec3 w = body.angularVelocity();
    for (int axis = 0; axis < 3; ++axis) {
      if (c.spinSign[axis] == 0) {
        // Exact equality is meant here: a frozen axis must not pick up even a rounding error.
        EXPECT_EQ(w[axis], 0) << "axis " << axis;
      } else {
        EXPECT_GT(w[axis], 0.5f) << "axis " << axis;
      }
    }
    // Where no axis may turn, the orientation must also be unchanged to the last bit. A zero spin
    // at the end would not show that, as the ball could have turned earlier and stopped.
    if (c.spinSign == Vec3(0)) {
      EXPECT_EQ(object("Ball").transform().rotation(), start);
    }
    engine.destroy(object("Ball"));
    engine.flushDestroys();
  }
}

TEST_F(PhysicsTest, ClearingOnlyBitTwoFreesXAndKeepsTheRest) {
  load(R"([{"name": "Ball", "components": [{"type": "SphereCollider"},
             {"type": "RigidBody", "constraints": 30}]}])");
  RigidBody& body = get<RigidBody>("Ball");
  // The mask 30 is 2 + 4 + 8 + 16. Taking out the x position bit leaves 28, the three flags
  // checked next. The change is made on a loaded body, so it must take effect without a reload.
  body.setConstraints(body.constraints() & ~Freeze::kPositionX);
  EXPECT_EQ(body.constraints(), Freeze::kPositionY | Freeze::kPositionZ | Freeze::kRotationX);
  for (int i = 0; i < 20; ++i) {
    // Pushing along z as well as x shows that one axis is freed and the other is still held by the
    // same call. The torque does the same for the rotation about x.
    body.addForce({10, 0, 10});
    body.addTorque({10, 0, 0});
    steps(1);
  }
  const Vec3 p = object("Ball").transform().position();
  EXPECT_GT(p.x, 0.1f);  // free now
  EXPECT_EQ(p.y, 0);     // gravity still held off by bit 4
  EXPECT_EQ(p.z, 0);
  EXPECT_EQ(body.angularVelocity().x, 0);
}

TEST_F(PhysicsTest, MaximumAngularVelocityCapsADrivenWheel) {
  load(
      R"([{"name": "Wheel", "components": [{"type": "CylinderCollider", "radius": 0.5, "height": 0.3, "direction": 2},
             {"type": "RigidBody", "mass": 5, "useGravity": false, "maxAngularVelocity": 60}]},
           {"name": "Slow", "position": [5, 0, 0], "components": [{"type": "SphereCollider"},
             {"type": "RigidBody", "useGravity": false}]}])");
  RigidBody& wheel = get<RigidBody>("Wheel");
  RigidBody& slow = get<RigidBody>("Slow");
  float highest = 0;
  for (int i = 0; i < 200; ++i) {
    // Taken as a solid disc about its axle, the wheel has inertia 0.5 * 5 * 0.25 = 0.625, so a
    // single push of 60 would add 96 rad/s. The cap of 60 is therefore at work from the first
    // step.
    wheel.addTorque({0, 0, -60}, ForceMode::Impulse);
    slow.addTorque({0, 0, 60}, ForceMode::Impulse);
    steps(1);
    // The peak over the whole run is kept, because a brief overshoot between steps would be missed
    // by a reading at the end.
    highest = std::max(highest, glm::length(wheel.angularVelocity()));
    // This body sets no limit of its own, so it must stay under the default of 7 rad/s.
    EXPECT_LE(glm::length(slow.angularVelocity()), 7 + 1e-4f);
  }
  EXPECT_NEAR(highest, 60, 1e-3f);
  // The sign matters too: capping must shorten the spin without changing its direction.
  EXPECT_NEAR(wheel.angularVelocity().z, -60, 1e-3f);
}

TEST_F(PhysicsTest, MovingTheCentreOfMassChangesTippingOverAnEdgeButNotTheTransform) {
  // A plank from x = -0.7 to 1.3 resting on a ledge that ends at x = 0: its own centre
  // is past the edge, so it tips, unless the centre of mass is moved back over the ledge.
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved centre" : "own centre");
    load(
        R"([{"name": "Ledge", "position": [-2, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 2]}]},
             {"name": "Plank", "position": [0.3, 0.1, 0], "components": [{"type": "BoxCollider", "size": [2, 0.2, 0.5]},
               {"type": "RigidBody", "mass": 2}]}])");
    RigidBody& plank = get<RigidBody>("Plank");
    EXPECT_NEAR(plank.centreOfMass().x, 0, 1e-6f);
    const Vec3 before = object("Plank").transform().position();
    if (moved) {
      // The offset is in the plank's own space: 0.3 - 0.8 = -0.5 in the world, half a metre inside
      // the edge. The object's position must not shift to make up for it, which the exact
      // comparison checks.
      plank.setCentreOfMass({-0.8f, 0, 0});
      EXPECT_EQ(object("Plank").transform().position(), before);
      EXPECT_NEAR(plank.worldCentreOfMass().x, -0.5f, 1e-5f);
      EXPECT_NEAR(plank.centreOfMass().x, -0.8f, 1e-6f);
    }
    steps(150);
    const Quat q = object("Plank").transform().rotation();
    // The angle of the quaternion is the size of the whole rotation, so the checks need not know
    // about which axis the plank turned.
    const float tilt = glm::degrees(glm::angle(q));
    if (moved) {
      EXPECT_LT(tilt, 2) << "stays on the ledge";
    } else {
      EXPECT_GT(tilt, 30) << "tips over the edge";
    }
    engine.destroy(object("Ledge"));
    engine.destroy(object("Plank"));
    engine.flushDestroys();
  }
}

TEST_F(PhysicsTest, AMovedTransformTeleportsTheBodyAndKeepsItsVelocity) {
  load(floatingSphere(1));
  RigidBody& body = get<RigidBody>("Ball");
  body.setVelocity({1, 0, 0});
  steps(1);
  // The transform is written directly, with no call on the body, and the next step has to pick it
  // up. The ball then travels on from there: 10 + 1 * 0.02 = 10.02. Had the body's old pose won, x
  // would be about 0.04.
  object("Ball").transform().setPosition({10, 5, 0});
  steps(1);
  EXPECT_NEAR(object("Ball").transform().position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(object("Ball").transform().position().y, 5, 1e-5f);
  EXPECT_NEAR(body.velocity().x, 1, 1e-5f);
  // Setting the pose through the body acts at once; the centre of mass is read without a step in
  // between.
  body.setPose({-3, 0, 0}, kIdentityRotation);
  EXPECT_NEAR(body.worldCentreOfMass().x, -3, 1e-6f);
}

TEST_F(PhysicsTest, ANonFiniteBodyIsLoggedOnceAndFrozenWhileOthersGoOn) {
  load(std::string("[") + kGround + R"(,
      {"name": "Bad", "position": [0, 2, 0], "components": [{"type": "SphereCollider"}, {"type": "RigidBody"}]},
      {"name": "Good", "position": [3, 2, 0], "components": [{"type": "SphereCollider"}, {"type": "RigidBody"}]}])");
  steps(5);
  // Taken after five steps of falling, so the body must be held where it last was and not put back
  // at its start of y = 2.
  const Vec3 held = object("Bad").transform().position();
  get<RigidBody>("Bad").setVelocity({NAN, 0, 0});
  steps(100);
  EXPECT_TRUE(get<RigidBody>("Bad").frozenByFault());
  EXPECT_EQ(object("Bad").transform().position(), held);
  int lines = 0;
  // The bad value lasts through a hundred steps, so counting the lines that name the body shows
  // that the report is not repeated for each step.
  for (const auto& l : engine.log().lines()) lines += l.find("'Bad'") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_NEAR(object("Good").transform().position().y, 0.5f, 0.05f);  // fell and rests on the ground
  get<RigidBody>("Bad").addForce({1, 0, 0});                          // ignored, no new fault
  steps(1);
  EXPECT_EQ(object("Bad").transform().position(), held);
}

}  // namespace
}  // namespace stuntline::testing
