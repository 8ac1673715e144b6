// Small value types shared by the rigid-body, collider, joint and world interfaces: how a
// force is applied, the constraint bits of a body, a world-aligned box and a ray-cast hit.
#pragma once

#include <cstdint>

#include "core/Handle.hpp"
#include "core/Math.hpp"

namespace stuntline {

class Collider;
class RigidBody;

// How a force or torque changes a body's motion.
enum class ForceMode {
  Force,           // continuous over the step, divided by mass (newtons)
  Impulse,         // at once, divided by mass (newton seconds)
  Acceleration,    // continuous over the step, whatever the mass
  VelocityChange,  // at once, whatever the mass
};

// Constraint bits of a rigid body; they combine with |.
namespace Freeze {
inline constexpr int kNone = 0;
inline constexpr int kPositionX = 2;
inline constexpr int kPositionY = 4;
inline constexpr int kPositionZ = 8;
inline constexpr int kPosition = kPositionX | kPositionY | kPositionZ;
inline constexpr int kRotationX = 16;
inline constexpr int kRotationY = 32;
inline constexpr int kRotationZ = 64;
inline constexpr int kRotation = kRotationX | kRotationY | kRotationZ;
inline constexpr int kAll = kPosition | kRotation;
}  // namespace Freeze

// A box aligned with the world axes.
struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
};

// Every layer bit set.
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
// What a ray hits unless told otherwise: every layer but "Ignore Raycast" (layer 2).
inline constexpr std::uint32_t kDefaultRayLayers = kAllLayers & ~(1u << 2);

struct RayHit {
  Handle<Collider> collider;
  Handle<RigidBody> body;  // the rigid body the collider belongs to; empty for a static one
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float distance = 0;
};

}  // namespace stuntline
