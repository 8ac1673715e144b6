// Where the casters' shadow can fall: the box they sweep along the light down to the floor
// (none for a sun at the horizon), its pixels on the screen (none when it reaches behind
// the eye), and the overlap test that decides which surfaces look the shadow map up.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/ShadowReach.hpp"

namespace stuntline {
namespace {

const WorldBox kBike{{9, 1, -0.5f}, {11, 2, 0.5f}};

TEST(ShadowReachTest, TheCastersSweepAlongTheLightDownToTheFloor) {
  const auto straight = shadowVolume(kBike, 0, {0, -1, 0}, 0.1f);
  ASSERT_TRUE(straight);
  EXPECT_NEAR(straight->lo.y, -0.1f, 1e-5f);
  EXPECT_NEAR(straight->hi.y, 2.1f, 1e-5f);
  EXPECT_NEAR(straight->lo.x, 8.9f, 1e-5f);
  EXPECT_NEAR(straight->hi.x, 11.1f, 1e-5f);

  // A sun at 45 degrees from +x: the top of the bike (2 m up) lands 2 m further in -x.
  const auto slanted = shadowVolume(kBike, 0, glm::normalize(Vec3(-1, -1, 0)), 0);
  ASSERT_TRUE(slanted);
  EXPECT_NEAR(slanted->lo.x, 7.0f, 1e-4f);
  EXPECT_NEAR(slanted->hi.x, 11.0f, 1e-4f);
  EXPECT_NEAR(slanted->lo.y, 0.0f, 1e-4f);

  EXPECT_FALSE(shadowVolume(kBike, 0, {1, -0.01f, 0}, 0));  // a sun at the horizon
  EXPECT_FALSE(shadowVolume(kBike, 0, {0, 0, 0}, 0));
}

TEST(ShadowReachTest, ABoxInViewCoversPixelsRoundItsCentreAndOneBehindTheEyeCannotBeBounded) {
  const glm::ivec2 screen(1280, 720);
  const glm::mat4 viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f) *
                             glm::lookAtLH(Vec3(10, 1.5f, -10), Vec3(10, 1.5f, 0), Vec3(0, 1, 0));
  const auto px = pixelsCovered(kBike, viewProj, screen);
  ASSERT_TRUE(px);
  EXPECT_LT(px->x, 640);
  EXPECT_GT(px->z, 640);
  EXPECT_LT(px->y, 360);
  EXPECT_GT(px->w, 360);
  EXPECT_LT(px->z - px->x, 1280);  // a 2 m bike 10 m away is far narrower than the screen

  const WorldBox around{{0, 0, -20}, {20, 3, 5}};  // reaches behind the eye
  EXPECT_FALSE(pixelsCovered(around, viewProj, screen));
}

TEST(ShadowReachTest, BoxesOverlapWhenTheyShareAPointOnEveryAxis) {
  const WorldBox unit{{0, 0, 0}, {1, 1, 1}};
  const struct {
    WorldBox other;
    bool overlaps;
  } cases[] = {
      {{{0.5f, 0.5f, 0.5f}, {2, 2, 2}}, true}, {{{1, 1, 1}, {2, 2, 2}}, true},  // touching at a corner
      {{{-1, -1, -1}, {3, 3, 3}}, true},       {{{1.1f, 0, 0}, {2, 1, 1}}, false},
      {{{0, 0, -3}, {1, 1, -0.1f}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(overlaps(unit, c.other), c.overlaps) << c.other.lo.x << " " << c.other.lo.z;
    EXPECT_EQ(overlaps(c.other, unit), c.overlaps);
  }
}

}  // namespace
}  // namespace stuntline
