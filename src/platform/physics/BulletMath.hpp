// Conversions between the game's vector types and Bullet's, and the small pose helpers
// the physics world's files share (inside the physics module).
#pragma once

#include <LinearMath/btTransform.h>

#include <cmath>

#include "core/Math.hpp"

namespace stuntline::detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform pose(const Vec3& position, const Quat& rotation) {
  return btTransform(toBt(rotation), toBt(position));
}
// A pure offset to a centre of mass given in the object's frame.
inline btTransform comOffset(const Vec3& com) { return btTransform(btQuaternion::getIdentity(), toBt(com)); }

inline bool finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
inline bool finite(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}
inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace stuntline::detail
