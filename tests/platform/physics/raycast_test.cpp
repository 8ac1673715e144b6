// Ray casts, collider bounds, the box around the static world and static colliders that
// follow their transform.
#include "testing/PhysicsFixture.hpp"

namespace stuntline::testing {
namespace {

// Ground top at y = 0; a box around the origin at y = 3 ("Crate"); a trigger slab at
// y = 1.5 ("Mist") off to x = 10; a box on layer Track at x = 20, y = 1 ("Marker"); a
// box on "Ignore Raycast" at x = 30, y = 1 ("Hidden").
const char* kRange = R"([
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 10]}]},
  {"name": "Crate", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
  {"name": "Mist", "position": [10, 1.5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 0.2, 2]}]},
  {"name": "Marker", "layer": "Track", "position": [20, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
  {"name": "Hidden", "layer": "Ignore Raycast", "position": [30, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}
])";

// One downward ray and what it should meet. The direction is not in the row because the loop fixes
// it to straight down. For a row with empty hits the distance is not read, so the 0 there is only
// filler.
struct RayCase {
  std::string name;
  Vec3 origin;
  float length;
  std::uint32_t mask;
  bool triggers;
  std::string hits;  // empty: nothing
  float distance;
};

TEST_F(PhysicsTest, RayCastsHitWhatTheyShouldAndSkipWhatTheyShould) {
  load(kRange);
  // Bit 10 is the bit of layer Track. With it cleared, the ray at x = 20 passes through Marker and
  // reaches Ground at distance 3 instead of Marker's top at 1.5.
  const std::uint32_t noTrack = kDefaultRayLayers & ~(1u << 10);
  // Distances run from the origin down to the top face. Crate's top is 3 + 0.5 = 3.5, so from y =
  // 5 the ray travels 1.5; Mist's top is 1.5 + 0.1 = 1.6, so from y = 3 it travels 1.4. A ray
  // starting inside Crate does not report Crate but goes on to Ground.
  const RayCase cases[] = {
      {"ground within reach", {5, 2, 0}, 2.5f, kDefaultRayLayers, true, "Ground", 2},
      {"ground beyond reach", {5, 2, 0}, 1.9f, kDefaultRayLayers, true, "", 0},
      {"endless ray", {5, 2, 0}, INFINITY, kDefaultRayLayers, true, "Ground", 2},
      {"starts inside the crate", {0, 3, 0}, 10, kDefaultRayLayers, true, "Ground", 3},
      {"from above the crate", {0, 5, 0}, 10, kDefaultRayLayers, true, "Crate", 1.5f},
      {"trigger by default", {10, 3, 0}, 10, kDefaultRayLayers, true, "Mist", 1.4f},
      {"trigger skipped when told", {10, 3, 0}, 10, kDefaultRayLayers, false, "Ground", 3},
      {"layer in the mask", {20, 3, 0}, 10, kDefaultRayLayers, true, "Marker", 1.5f},
      {"layer left out of the mask", {20, 3, 0}, 10, noTrack, true, "Ground", 3},
      {"ignore-ray-cast layer by default", {30, 3, 0}, 10, kDefaultRayLayers, true, "Ground", 3},
      {"ignore-ray-cast layer when asked", {30, 3, 0}, 10, kAllLayers, true, "Hidden", 1.5f},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = world.rayCast(c.origin, {0, -1, 0}, c.length, c.mask, c.triggers);
    if (c.hits.empty()) {
      EXPECT_FALSE(hit);
      continue;
    }
    // A fatal check, since the lines below dereference the hit. It leaves the whole test, so the
    // remaining rows do not run after a missing hit.
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->collider.exists());
    EXPECT_EQ(hit->collider->object().name(), c.hits);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // Holds only because the ray points straight down with unit length; a slanted case would need
    // the full direction here.
    EXPECT_NEAR(hit->point.y, c.origin.y - c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-3f);
  }
  // Ground lies 2 below this origin, well within the length of 10, so the empty result comes from
  // the zero direction alone.
  EXPECT_FALSE(world.rayCast({0, 2, 0}, {0, 0, 0}, 10));  // no direction
}

// The colliders sit on children while the body sits on their parent, so a hit has to name two
// different objects: the child it struck and the body that child belongs to.
TEST_F(PhysicsTest, RayCastsHitBodiesAndNameTheirRigidBody) {
  load(R"([{"name": "Cart", "position": [0, 3, 0], "components": [{"type": "RigidBody", "useGravity": false}],
            "children": [{"name": "Left", "position": [-1, 0, 0], "components": [{"type": "BoxCollider"}]},
                         {"name": "Right", "position": [1, 0, 0], "components": [{"type": "SphereCollider"}]}]}])");
  const auto hit = world.rayCast({1, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Right");
  EXPECT_TRUE(hit->body.refersTo(&get<RigidBody>("Cart")));
  // The sphere's centre is at y = 3 and its radius is left at the default, which this number pins
  // at 0.5: 10 - 3.5 = 6.5.
  EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);
}

TEST_F(PhysicsTest, BoundsFollowShapeScaleAndTurn) {
  load(
      R"([{"name": "Wheel", "position": [0, 2, 0], "components": [{"type": "CylinderCollider", "radius": 0.5, "height": 0.2, "direction": 2},
             {"type": "RigidBody", "useGravity": false}]},
           {"name": "Slab", "position": [5, 0, 0], "rotation": [0, 0, 90], "scale": [2, 1, 1],
             "components": [{"type": "BoxCollider", "size": [1, 0.5, 3]}]},
           {"name": "Pill", "position": [0, 0, 5], "components": [{"type": "CapsuleCollider", "radius": 0.25, "height": 2, "direction": 0}]}])");
  const Bounds wheel = get<CylinderCollider>("Wheel").bounds();
  // Direction 2 lays the cylinder's axis along z, so the diameter of 1 shows in y and the height
  // of 0.2 in z.
  EXPECT_NEAR(wheel.size().y, 1, 1e-4f);
  EXPECT_NEAR(wheel.size().z, 0.2f, 1e-4f);
  EXPECT_NEAR(wheel.center().y, 2, 1e-4f);
  const Bounds slab = get<BoxCollider>("Slab").bounds();  // 2 x 0.5 x 3, turned a quarter about z
  // Scale acts before the turn: x becomes 1 * 2 = 2 and then stands upright as the y extent.
  // Turning first and scaling after would give 1 by 1.
  EXPECT_NEAR(slab.size().x, 0.5f, 1e-4f);
  EXPECT_NEAR(slab.size().y, 2, 1e-4f);
  EXPECT_NEAR(slab.size().z, 3, 1e-4f);
  const Bounds pill = get<CapsuleCollider>("Pill").bounds();
  // The height of 2 includes the round caps; if they were added on top, the length would be 2.5.
  EXPECT_NEAR(pill.size().x, 2, 1e-4f);
  EXPECT_NEAR(pill.size().y, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, AStaticColliderMovedByItsTransformIsFollowed) {
  load(kRange);
  object("Crate").transform().setPosition({0, 8, 0});
  // The move is checked after one step, so the test promises nothing about a ray cast between
  // setPosition and the next step.
  steps(1);
  const auto hit = world.rayCast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Crate");
  // The moved crate's top is at 8.5. A collider left behind at y = 3 would give 6.5 instead.
  EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
  EXPECT_NEAR(get<BoxCollider>("Crate").bounds().center().y, 8, 1e-4f);
}

TEST_F(PhysicsTest, TheStaticWorldsBoxHoldsTheSolidStaticCollidersOnly) {
  EXPECT_FALSE(world.staticBounds()) << "an empty world";
  load(kRange);
  // A falling crate and a trigger far off count for nothing.
  load(R"([
    {"name": "Falling", "position": [0, -80, 0], "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}]},
    {"name": "Cloud", "position": [0, 90, 0], "components": [{"type": "BoxCollider", "isTrigger": true}]}
  ])");
  // The second load adds to the first scene rather than replacing it. Had its objects counted,
  // Falling would pull min.y down to about -80 and Cloud would push max.y up to about 90.
  const auto box = world.staticBounds();
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->min.x, -50, 1e-3f);
  EXPECT_NEAR(box->min.y, -1, 1e-3f) << "the ground's underside";
  EXPECT_NEAR(box->min.z, -5, 1e-3f);
  EXPECT_NEAR(box->max.x, 50, 1e-3f);
  EXPECT_NEAR(box->max.y, 3.5f, 1e-3f) << "the crate's top";
  EXPECT_NEAR(box->max.z, 5, 1e-3f);
  object("Ground").setActive(false);
  // No step runs after setActive, so the box must already be up to date. The lowest solids left
  // are Marker and Hidden, whose undersides are at 1 - 0.5 = 0.5.
  EXPECT_NEAR(world.staticBounds()->min.y, 0.5f, 1e-3f) << "what leaves the world leaves the box";
}

}  // namespace
}  // namespace stuntline::testing
