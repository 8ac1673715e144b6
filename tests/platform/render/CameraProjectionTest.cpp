// Screen points back into the world: drawn again with the drawing's own view and
// projection, the world point lands on the pixel it came from, at the distance asked for.
#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_projection.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "core/Math.hpp"
#include "platform/render/CameraProjection.hpp"

namespace stuntline {
namespace {

// Where the drawing puts a world point on the screen (as GlRenderDevice builds its
// matrices), in pixels from the bottom-left.
Vec3 drawnAt(const CameraView& v, Vec2 screen, const Vec3& world) {
  const Vec3 forward = v.rotation * Vec3(0, 0, 1), up = v.rotation * Vec3(0, 1, 0);
  const glm::mat4 view = glm::lookAtLH(v.position, v.position + forward, up);
  const glm::mat4 proj =
      glm::perspectiveLH_NO(glm::radians(v.fieldOfView), screen.x / screen.y, 0.3f, 1000.0f);
  return glm::project(world, view, proj, glm::vec4(0, 0, screen.x, screen.y));
}

TEST(CameraProjection, AScreenPointDrawnAgainLandsOnItsPixelAtItsDistance) {
  struct Case {
    CameraView view;
    Vec2 screen;
    Vec3 point;  // pixel x, pixel y, distance in front
  } cases[] = {
      {{{0, 0, -10}, kIdentityRotation, 60}, {1920, 1080}, {960, 540, 4}},    // the centre, straight ahead
      {{{0, 0, -10}, kIdentityRotation, 60}, {1920, 1080}, {1560, 1080, 4}},  // the coin icon's top edge
      {{{5, 4, -18}, quatFromEuler({12, 35, 0}), 60}, {1280, 720}, {0, 0, 9}},
      {{{-3, 2, 7}, quatFromEuler({-20, -140, 10}), 45}, {800, 1280}, {640, 300, 25}},
  };
  for (const auto& c : cases) {
    const Vec3 world = screenToWorld(c.view, c.screen, c.point);
    const Vec3 back = drawnAt(c.view, c.screen, world);
    EXPECT_NEAR(back.x, c.point.x, 0.05f) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(back.y, c.point.y, 0.05f) << c.point.x << "," << c.point.y;
    const Vec3 forward = c.view.rotation * Vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(world - c.view.position, forward), c.point.z, 1e-4f) << "depth along the view";
  }
}

}  // namespace
}  // namespace stuntline
