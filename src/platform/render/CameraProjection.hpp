// From the screen back into the world, as the world is drawn: a perspective camera at a
// position and rotation, looking along its own +z with its +y up, with a vertical field of
// view in degrees. Screen points are pixels, x right and y up from the bottom-left.
#pragma once

#include <optional>

#include "core/Math.hpp"

namespace stuntline {

struct CameraView {
  Vec3 position{0, 0, 0};
  Quat rotation = kIdentityRotation;
  float fieldOfView = 60;
};

// The world point seen at screen pixel (screen.x, screen.y) of a screen `screenSize`
// pixels large, `screen.z` world units in front of the camera along its view.
Vec3 screenToWorld(const CameraView& view, Vec2 screenSize, const Vec3& screen);

// The other way: the screen pixel at which the view sees the world point `world`; none for
// a point at or behind the camera.
std::optional<Vec2> screenPointOf(const CameraView& view, Vec2 screenSize, const Vec3& world);

}  // namespace stuntline
