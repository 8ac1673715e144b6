// Scene files: bad physics values stop the load naming object and field; a jointed cart
// on a ribbon track runs the same, bit for bit, every time, and after any earlier scene.
#include <cstring>
#include <functional>

#include "testing/PhysicsFixture.hpp"

namespace stuntline::testing {
namespace {

// One scene that must be refused. The text in mentions is searched for inside the error message,
// so the wording around it may change freely, but the object path and field name may not.
struct BadCase {
  std::string name;
  std::string objects;
  std::string mentions;  // object path and field the message must name
};

TEST_F(PhysicsTest, BadPhysicsValuesStopTheLoadNamingObjectAndField) {
  // Paths run from the root with slashes, as in Cart/Body. The field has its component's name in
  // front in most rows, but a missing joint target and an unknown layer are reported by the bare
  // field name. The hull row gives a profile, yet the message must name vertices. In the last row
  // three vertices allow indices 0 to 2, so 3 is the first one out of range.
  const BadCase cases[] = {
      {"zero mass",
       R"([{"name": "Cart", "children": [{"name": "Body", "components": [{"type": "RigidBody", "mass": 0}]}]}])",
       "object 'Cart/Body', field 'RigidBody.mass'"},
      {"negative mass", R"([{"name": "Body", "components": [{"type": "RigidBody", "mass": -2}]}])",
       "object 'Body', field 'RigidBody.mass'"},
      {"zero box", R"([{"name": "Box", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]}])",
       "object 'Box', field 'BoxCollider.size'"},
      {"zero sphere", R"([{"name": "Ball", "components": [{"type": "SphereCollider", "radius": 0}]}])",
       "object 'Ball', field 'SphereCollider.radius'"},
      {"joint without connected body",
       R"([{"name": "Fork", "components": [{"type": "RigidBody"}, {"type": "HingeJoint"}]}])",
       "object 'Fork', field 'HingeJoint.connectedBody'"},
      {"joint to a missing object",
       R"([{"name": "Fork", "components": [{"type": "RigidBody"}, {"type": "ConfigurableJoint", "connectedBody": "Nowhere"}]}])",
       "object 'Fork', field 'connectedBody'"},
      {"unknown motion word",
       R"([{"name": "A", "components": [{"type": "RigidBody"}]},
           {"name": "B", "components": [{"type": "RigidBody"}, {"type": "ConfigurableJoint", "connectedBody": "A", "yMotion": "loose"}]}])",
       "object 'B', field 'ConfigurableJoint.yMotion'"},
      {"unknown layer", R"([{"name": "Body", "layer": "Bikes", "components": [{"type": "SphereCollider"}]}])",
       "object 'Body', field 'layer'"},
      {"mesh on a body",
       R"([{"name": "Car", "components": [{"type": "RigidBody"}], "children": [{"name": "Hull",
            "components": [{"type": "MeshCollider", "profile": [[0, 0, 0], [1, 0, 0]]}]}]}])",
       "object 'Car/Hull', field 'MeshCollider.vertices'"},
      {"mesh index out of range",
       R"([{"name": "Track", "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 3]}]}])",
       "object 'Track', field 'MeshCollider.indices'"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      load(c.objects);
      // Reached only when the load did not throw. The failure is not fatal, so the checks below
      // and the remaining rows still run.
      ADD_FAILURE() << "loaded";
    } catch (const SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
    // The rows share one engine and one world, so leftovers of a failed load would also spoil the
    // rows after it. Valid parts of a bad scene count too: in the motion word row, object A and
    // its body are fine by themselves and still must not remain.
    EXPECT_TRUE(engine.roots().empty()) << "nothing of a failed load stays";
    EXPECT_EQ(world.bodyCount(), 0u);
  }
}

// Body, two forks and two wheels on a ribbon track sloping down towards +x.
const char* kCart = R"([
  {"name": "Track", "layer": "Track", "components": [{"type": "MeshCollider", "width": 4,
    "profile": [[-12, 6, 0], [0, 0, 0], [40, 0, 0]]}]},
  {"name": "Cart", "position": [-8, 5, 0], "rotation": [0, 0, -26.565], "children": [
    {"name": "Body", "position": [0, 1.2, 0], "components": [{"type": "BoxCollider", "size": [2, 0.3, 0.6]},
      {"type": "RigidBody", "mass": 20, "constraints": 56}]},
    {"name": "RearFork", "position": [-0.8, 0.8, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.6, 0.2]},
      {"type": "RigidBody", "mass": 2, "constraints": 56},
      {"type": "HingeJoint", "connectedBody": "Cart/Body", "anchor": [0, 0.3, 0], "axis": [0, 0, 1],
       "useLimits": true, "lowerLimit": -5, "upperLimit": 5}]},
    {"name": "FrontFork", "position": [0.8, 0.8, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.6, 0.2]},
      {"type": "RigidBody", "mass": 2, "constraints": 56},
      {"type": "ConfigurableJoint", "connectedBody": "Cart/Body", "anchor": [0, 0.3, 0],
       "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
       "angularXMotion": "locked", "angularYMotion": "locked", "angularZMotion": "locked"}]},
    {"name": "RearWheel", "position": [-0.8, 0.5, 0], "components": [{"type": "CylinderCollider", "radius": 0.5, "height": 0.3, "direction": 2},
      {"type": "RigidBody", "mass": 5, "constraints": 56, "maxAngularVelocity": 60},
      {"type": "ConfigurableJoint", "connectedBody": "Cart/RearFork", "axis": [0, 0, 1], "secondaryAxis": [0, 1, 0],
       "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
       "angularXMotion": "free", "angularYMotion": "locked", "angularZMotion": "locked"}]},
    {"name": "FrontWheel", "position": [0.8, 0.5, 0], "components": [{"type": "CylinderCollider", "radius": 0.5, "height": 0.3, "direction": 2},
      {"type": "RigidBody", "mass": 5, "constraints": 56, "maxAngularVelocity": 60},
      {"type": "ConfigurableJoint", "connectedBody": "Cart/FrontFork", "axis": [0, 0, 1], "secondaryAxis": [0, 1, 0],
       "xMotion": "locked", "yMotion": "locked", "zMotion": "locked",
       "angularXMotion": "free", "angularYMotion": "locked", "angularZMotion": "locked"}]}
  ]}
])";

// The cart's poses after `steps` steps of a torque on its rear wheel; `before` plays in the
// same world first (an earlier scene).
std::vector<float> runCart(int steps, const std::function<void(PhysicsTest&)>& before = {}) {
  // GoogleTest leaves TestBody pure virtual, so an empty override is what lets the fixture be
  // created as a plain local object. Each call of runCart thus works on its own fixture, apart
  // from the one of the test that calls it, and drops it on return.
  struct Run : PhysicsTest {
    void TestBody() override {}
  } run;
  // The default argument is an empty std::function, which tests as false; calling it would throw.
  if (before) before(run);
  run.load(kCart);
  // After the ball scene, which switches this layer pair off, this shows that loading the cart has
  // switched it back on. Otherwise the cart would not collide with the track and the poses would
  // differ for that reason.
  EXPECT_FALSE(run.world.layerCollisionIgnored(0, 10));
  std::vector<float> out;
  for (int i = 0; i < steps; ++i) {
    // Applied anew before each step. With y up, a turn about negative z rolls the wheel towards
    // +x, down the slope.
    run.get<RigidBody>("Cart/RearWheel").addTorque({0, 0, -2}, ForceMode::Impulse);
    run.steps(1);
  }
  for (const char* part :
       {"Cart/Body", "Cart/RearFork", "Cart/FrontFork", "Cart/RearWheel", "Cart/FrontWheel"}) {
    const Transform& t = run.object(part).transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    // Seven floats a part, in a fixed order of parts, so two runs can be compared element by
    // element. The five parts give 35 floats, and the first one is the x of Cart/Body.
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST_F(PhysicsTest, TheSameSceneAndCallsGiveBitwiseTheSamePosesOver2000Steps) {
  const std::vector<float> a = runCart(2000);
  const std::vector<float> b = runCart(2000);
  ASSERT_EQ(a.size(), b.size());
  // Compares bits, not values: 0.0 and -0.0 count as different, and the smallest drift in a last
  // digit fails. The size check before it must stay fatal, or memcmp could read past the shorter
  // vector.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // Guards against two equal but useless runs. The cart starts near x = -8, so standing still
  // fails here, and so does a NaN, which is not greater than anything.
  EXPECT_GT(a[0], 10) << "the cart went somewhere";
}

TEST_F(PhysicsTest, ASceneLeftWhileABodyStoodInATriggerLeavesTheNextOneAsIfFirst) {
  // The earlier scene ignores the cart's layer against the track's, and ends with the
  // trigger exits of its ball still to be told.
  const auto ballInAGate = [](PhysicsTest& t) {
    t.load(
        R"([{"name": "Gate", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "isTrigger": true,
        "size": [2, 1, 2]}]},
      {"name": "Ball", "position": [0, 3, 0], "components": [{"type": "SphereCollider", "radius": 0.3},
        {"type": "RigidBody", "useGravity": false}]}])");
    // Ball and gate share a centre, so these steps let the world register the ball as inside the
    // trigger before both are destroyed.
    t.steps(5);
    t.world.ignoreLayerCollision(0, 10);
    // The loop walks a copy of the root list, so destroying objects cannot disturb the iteration.
    for (const auto& r : std::vector(t.engine.roots())) t.engine.destroy(*r);
    // Carries out the destroys now. No step follows before the cart is loaded, which is what
    // leaves the exits pending; a step added here would take away the case under test.
    t.engine.flushDestroys();
  };
  const std::vector<float> first = runCart(600);
  // Same step count as the first run, so the earlier scene is the only difference between the two.
  const std::vector<float> after = runCart(600, ballInAGate);
  ASSERT_EQ(first.size(), after.size());
  EXPECT_EQ(std::memcmp(first.data(), after.data(), first.size() * sizeof(float)), 0);
}

// No torque is applied here, unlike in runCart: the cart has to move by its weight alone.
TEST_F(PhysicsTest, TheCartRollsDownTheRampInOnePiece) {
  load(kCart);
  const Vec3 start = object("Cart/Body").transform().position();
  auto gap = [&](const char* a, const char* b) {
    return glm::length(object(a).transform().position() - object(b).transform().position());
  };
  // Taken before the first step, so these are the distances as built: 0.8 along and 0.7 up, about
  // 1.06 each. The joints have to keep them within 0.1 later.
  const float rearGap = gap("Cart/Body", "Cart/RearWheel"), frontGap = gap("Cart/Body", "Cart/FrontWheel");
  EXPECT_EQ(world.bodyCount(), 5u);
  steps(1);
  // Bodies are counted straight after the load but joints only after a step, so keep this order
  // when adding checks.
  EXPECT_EQ(world.jointCount(), 4u);
  steps(160);
  const Vec3 end = object("Cart/Body").transform().position();
  EXPECT_GT(end.x - start.x, 5);
  // The track falls 6 over 12, a slope of one half, so moving 5 along x lowers the cart by about
  // 2.5 while it is still on the ramp.
  EXPECT_LT(end.y, start.y - 2);
  EXPECT_NEAR(gap("Cart/Body", "Cart/RearWheel"), rearGap, 0.1f);
  EXPECT_NEAR(gap("Cart/Body", "Cart/FrontWheel"), frontGap, 0.1f);
  // The wheel's radius is 0.5, so its centre is about 0.5 high on the flat part and higher on the
  // ramp. The limit of 0.3 leaves room for a little sinking in, but not for falling through.
  EXPECT_GT(object("Cart/RearWheel").transform().position().y, 0.3f) << "on the track, not through it";
}

}  // namespace
}  // namespace stuntline::testing
