// Joints hold a hanging load and break, once, when their break force is below the load.
#include "testing/PhysicsFixture.hpp"

namespace stuntline::testing {
namespace {

// A 10 kg load hangs 1 m under a kinematic anchor from a joint on the load.
std::string hanging(const std::string& joint) {
  // `joint` is pasted in as the last component of the load, so it must be one complete JSON object
  // without a comma after it. An anchor of [0, 1, 0] in the load's space falls on the kinematic
  // body at y = 5.
  return R"([{"name": "Anchor", "position": [0, 5, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
               {"type": "RigidBody", "isKinematic": true}]},
             {"name": "Load", "position": [0, 4, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
               {"type": "RigidBody", "mass": 10},
               )" +
         joint + R"(]}])";
}

struct JointCase {
  std::string name;
  std::string joint;
};

TEST_F(PhysicsTest, HingeAndConfigurableJointsHoldALoadThenBreakAtBreakForceOne) {
  const JointCase cases[] = {
      {"hinge",
       R"({"type": "HingeJoint", "connectedBody": "Anchor", "anchor": [0, 1, 0], "axis": [0, 0, 1]})"},
      {"configurable", R"({"type": "ConfigurableJoint", "connectedBody": "Anchor", "anchor": [0, 1, 0],
          "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
          "angularXMotion": "locked", "angularYMotion": "locked", "angularZMotion": "free"})"},
  };
  for (const JointCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(hanging(c.joint));
    // Two seconds under load come first, to show that the joint holds before it is told to break.
    steps(100);
    EXPECT_NEAR(object("Load").transform().position().y, 4, 0.02f) << "holds";
    EXPECT_EQ(world.jointCount(), 1u);
    Handle<Joint> joint = object("Load").getComponent<Joint>();
    ASSERT_TRUE(joint);
    // A 10 kg load pulls with about 98 N, far above a limit of 1, so the very next step must break
    // the joint.
    joint->setBreakForce(1);
    steps(1);
    // The joint goes in two stages: right after the break the handle no longer counts as existing,
    // and after further steps it reads as empty.
    EXPECT_FALSE(joint.exists());
    EXPECT_EQ(world.jointCount(), 0u);
    steps(50);
    EXPECT_LT(object("Load").transform().position().y, 2) << "falls once broken";
    EXPECT_TRUE(joint.empty());
    int breaks = 0;
    for (const auto& l : engine.log().lines()) breaks += l.find("broke") != std::string::npos;
    EXPECT_EQ(breaks, 1);
    // The log outlives the pass, so without this the second joint would find the first one's line
    // and count two breaks.
    engine.log().clear();
    engine.destroy(object("Anchor"));
    engine.destroy(object("Load"));
    engine.flushDestroys();
  }
}

TEST_F(PhysicsTest, AJointBrokenByHandGoesAsAnOverloadedOneDoes) {
  load(hanging(
      R"({"type": "HingeJoint", "connectedBody": "Anchor", "anchor": [0, 1, 0], "axis": [0, 0, 1]})"));
  steps(10);
  Handle<Joint> joint = object("Load").getComponent<Joint>();
  ASSERT_TRUE(joint);
  // The break takes effect without a step: the handle, the joint count and the log are all checked
  // before time moves on.
  joint->breakOff();
  EXPECT_FALSE(joint.exists());
  EXPECT_TRUE(joint->broken()) << "still answers until the end of the frame";
  EXPECT_EQ(world.jointCount(), 0u);
  EXPECT_TRUE(engine.log().contains("physics: HingeJoint on 'Load' broke"));
  steps(50);
  EXPECT_TRUE(joint.empty());
  EXPECT_LT(object("Load").transform().position().y, 2) << "falls once broken";
}

TEST_F(PhysicsTest, AHingeTurnsOnlyAboutItsAxisAndStopsAtItsLimits) {
  // A bar pivoting about z at its left end, free, then limited to ±20 degrees.
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "limited" : "free");
    load(
        R"([{"name": "Anchor", "position": [0, 5, 0], "components": [{"type": "RigidBody", "isKinematic": true}]},
             {"name": "Bar", "position": [1, 5, 0], "components": [{"type": "BoxCollider", "size": [2, 0.2, 0.2]},
               {"type": "RigidBody", "mass": 1},
               {"type": "HingeJoint", "connectedBody": "Anchor", "anchor": [-1, 0, 0], "axis": [0, 0, 1],
                "useLimits": )" +
        std::string(limited ? "true" : "false") + R"(, "lowerLimit": -20, "upperLimit": 20}]}])");
    steps(60);
    const Vec3 e = object("Bar").transform().eulerAngles();
    // Brings the angle into the range from -180 to 180, so that 340 degrees reads as -20 and can
    // be compared with the lower limit.
    const float z = e.z > 180 ? e.z - 360 : e.z;
    EXPECT_NEAR(e.x, 0, 0.5f);
    EXPECT_NEAR(std::fmod(e.y + 360, 360.0f) > 180 ? 0 : e.y, 0, 0.5f);
    if (limited) {
      // Gravity pulls the free end down, which is a negative turn about z, so the bar comes to
      // rest on the lower limit.
      EXPECT_NEAR(z, -20, 2);
    } else {
      EXPECT_LT(z, -30);
    }
    // The bar's left end, taken to world space, must still be on the anchor within 2 cm. The
    // angles alone would not show a joint that had let its pivot drift.
    const Vec3 pivot = object("Bar").transform().transformPoint({-1, 0, 0});
    EXPECT_NEAR(glm::length(pivot - Vec3(0, 5, 0)), 0, 0.02f);
    engine.destroy(object("Anchor"));
    engine.destroy(object("Bar"));
    engine.flushDestroys();
  }
}

}  // namespace
}  // namespace stuntline::testing
