// Vector types and the rotation conventions every part of the game shares.
// Euler angles are degrees, applied z first, then x, then y; an Euler angle read
// back from a rotation lies in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace stuntline {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

// Rotation from Euler degrees (z, then x, then y).
Quat quatFromEuler(const Vec3& degrees);
// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// An angle in degrees brought into [0, 360).
float wrapDegrees(float degrees);

inline constexpr Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

}  // namespace stuntline
