// Transforms: world pose through parents, re-parenting that keeps the world pose, child
// order, and Euler angles read back in [0, 360).
#include <gtest/gtest.h>

#include "core/Engine.hpp"

namespace stuntline {
namespace {

// Compares each axis by itself with an absolute tolerance. A failure is reported at these lines,
// not at the caller's.
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, WorldPoseThroughParentsAndReparenting) {
  Engine e;
  auto parent = e.createObject("parent");
  parent->transform().setLocalPosition({10, 0, 0});
  parent->transform().setLocalEulerAngles({0, 0, 90});
  parent->transform().setLocalScale({2, 2, 2});
  auto child = e.createObject("child", parent.get());
  child->transform().setLocalPosition({1, 0, 0});
  // Scale, then turn, then shift: (1, 0, 0) doubles to (2, 0, 0), turns 90 degrees about z to (0,
  // 2, 0), and moves by 10 to (10, 2, 0).
  expectNear(child->transform().position(), {10, 2, 0});

  auto other = e.createObject("other");
  other->transform().setLocalPosition({-5, 3, 1});
  // Keeping the world pose is the default, so the local position is recomputed: (10, 2, 0) less
  // (-5, 3, 1) is (15, -1, -1).
  child->setParent(other.get());
  expectNear(child->transform().position(), {10, 2, 0});
  EXPECT_NEAR(child->transform().eulerAngles().z, 90, 1e-3);
  expectNear(child->transform().lossyScale(), {2, 2, 2});
  // Without keeping the pose, those local numbers stay as they are and now count from the new
  // parent.
  child->setParent(parent.get(), /*keepWorldPose=*/false);
  expectNear(child->transform().localPosition(), {15, -1, -1});
}

// World poses are cached; every change above a transform must reach it, however deep,
// whether it was read before the change or not.
TEST(Transform, CachedWorldPoseFollowsParentMoves) {
  Engine e;
  auto top = e.createObject("top");
  auto mid = e.createObject("mid", top.get());
  auto leaf = e.createObject("leaf", mid.get());
  mid->transform().setLocalPosition({1, 0, 0});
  leaf->transform().setLocalPosition({0, 1, 0});
  expectNear(leaf->transform().position(), {1, 1, 0});  // read once, now cached

  top->transform().setLocalPosition({10, 0, 0});
  expectNear(leaf->transform().position(), {11, 1, 0});
  top->transform().setLocalEulerAngles({0, 0, 90});
  expectNear(leaf->transform().position(), {9, 1, 0});
  EXPECT_NEAR(leaf->transform().eulerAngles().z, 90, 1e-3);
  top->transform().setLocalScale({2, 2, 2});
  expectNear(leaf->transform().position(), {8, 2, 0});
  expectNear(leaf->transform().lossyScale(), {2, 2, 2});

  // A middle change after only the top was read, then a world setter on the top.
  expectNear(top->transform().position(), {10, 0, 0});
  mid->transform().setLocalPosition({0, 0, 0});
  expectNear(leaf->transform().position(), {8, 0, 0});
  top->transform().setPosition({0, 0, 0});
  top->transform().setRotation(kIdentityRotation);
  expectNear(leaf->transform().position(), {0, 2, 0});
  expectNear(leaf->transform().transformPoint({1, 0, 0}), {2, 2, 0});
  expectNear(leaf->transform().inverseTransformPoint({2, 2, 0}), {1, 0, 0});
}

TEST(Transform, CachedWorldPoseFollowsReparenting) {
  Engine e;
  auto a = e.createObject("a");
  auto b = e.createObject("b");
  a->transform().setLocalPosition({5, 0, 0});
  b->transform().setLocalPosition({0, 7, 0});
  auto child = e.createObject("child", a.get());
  auto grandchild = e.createObject("grandchild", child.get());
  grandchild->transform().setLocalPosition({1, 0, 0});
  expectNear(grandchild->transform().position(), {6, 0, 0});

  // Moved without keeping the world pose: the subtree now hangs from b.
  child->setParent(b.get(), /*keepWorldPose=*/false);
  expectNear(grandchild->transform().position(), {1, 7, 0});
  // Moving the old parent no longer moves it; moving the new one does.
  a->transform().setLocalPosition({-50, 0, 0});
  expectNear(grandchild->transform().position(), {1, 7, 0});
  b->transform().setLocalPosition({0, 8, 0});
  expectNear(grandchild->transform().position(), {1, 8, 0});

  // To a root, keeping the world pose; then the parent it left moves.
  child->setParent(nullptr);
  expectNear(grandchild->transform().position(), {1, 8, 0});
  b->transform().setLocalPosition({0, 0, 0});
  expectNear(grandchild->transform().position(), {1, 8, 0});
  child->transform().setLocalPosition({0, 0, 0});
  expectNear(grandchild->transform().position(), {1, 0, 0});
}

TEST(Transform, ChildrenKeepInsertionOrder) {
  Engine e;
  auto p = e.createObject("p");
  for (const char* n : {"a", "b", "c"}) e.createObject(n, p.get());
  EXPECT_EQ(p->child(1)->name(), "b");
  // An index past the end gives an empty handle.
  EXPECT_FALSE(p->child(3));
  // Leaving the parent closes the gap, so "b" moves down to index 0.
  p->child(0)->setParent(nullptr);
  EXPECT_EQ(p->child(0)->name(), "b");
  EXPECT_EQ(p->findChild("c")->name(), "c");
}

TEST(Transform, EulerZReadsInZeroTo360) {
  for (float z : {-90.0f, -1.0f, 0.0f, 45.0f, 359.5f, 360.0f, 725.0f}) {
    const float read = eulerFromQuat(quatFromEuler({0, 0, z})).z;
    EXPECT_GE(read, 0.0f);
    EXPECT_LT(read, 360.0f);
    // Compares the angles around the circle: 359.9999 against 0 gives 899.9999, then 179.9999,
    // then -0.0001, not a miss of nearly 360.
    EXPECT_NEAR(std::fmod(read - wrapDegrees(z) + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-3) << z;
  }
  const Vec3 mixed = eulerFromQuat(quatFromEuler({30, 40, 50}));
  expectNear(mixed, {30, 40, 50}, 1e-3f);
}

// Single finds walk the hierarchy, so the child of the first root comes before the second root
// although it was created later.
TEST(Finding, ActiveOnlyInHierarchyOrderAndAllByTagInCreationOrder) {
  Engine e;
  auto root = e.createObject("root");
  auto late = e.createObject("x");  // created before, but a later root
  auto inner = e.createObject("x", root.get());
  inner->setTag("Coin");
  late->setTag("Coin");
  EXPECT_TRUE(e.findByName("x") == inner);
  EXPECT_TRUE(e.findByTag("Coin") == inner);
  auto all = e.findAllByTag("Coin");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[0] == late);  // creation order
  // This hides the child too, though its own active state was not touched. Finding by path still
  // reaches it.
  root->setActive(false);
  EXPECT_TRUE(e.findByName("x") == late);
  EXPECT_EQ(e.findAllByTag("Coin").size(), 1u);
  EXPECT_TRUE(e.findByPath("root/x") == inner);
}

}  // namespace
}  // namespace stuntline
