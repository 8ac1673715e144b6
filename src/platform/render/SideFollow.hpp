// Keeps the camera square to the track's plane (z = 0), a distance in front of it on the
// -z side, looking along +z at its target. The view leads the target in the way it is
// moving along x and draws back while `airborne` is set (the bike sets it in a jump), both
// eased so the picture never jumps. While a cut-scene plays on the same object, the
// cut-scene moves it instead.
#pragma once

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "core/SceneObject.hpp"

namespace stuntline {

class SideFollow : public Component {
 public:
  static constexpr std::string_view kTypeName = "SideFollow";
  static void describe(FieldList<SideFollow>& f) {
    f.field("target", &SideFollow::target)
        .field("distance", &SideFollow::distance)
        .field("airDistance", &SideFollow::airDistance)
        .field("height", &SideFollow::height)
        .field("lookAhead", &SideFollow::lookAhead)
        .field("aheadSpeed", &SideFollow::aheadSpeed)
        .field("damping", &SideFollow::damping)
        .field("zoomDamping", &SideFollow::zoomDamping)
        .field("airborne", &SideFollow::airborne);
  }

  Handle<SceneObject> target;
  float distance = 8;      // from the plane on the ground
  float airDistance = 11;  // from the plane while airborne
  float height = 1;        // the view's centre above the target
  float lookAhead = 2.5f;  // metres the view leads the target at `aheadSpeed` and above
  float aheadSpeed = 12;   // metres per second along x for the full lead
  float damping = 4;       // per second: the share of the gap closed is 1 - e^(-damping * dt)
  float zoomDamping = 1.5f;
  bool airborne = false;

  // Where the camera heads for with the target at `at` moving at `speedX` along x.
  Vec3 wantedPosition(const Vec3& at, float speedX, bool inAir) const;
  void onLateWork() override;

 private:
  bool placed_ = false;  // the first frame puts the camera in place at once
  Vec3 last_{0, 0, 0};   // the target's position the frame before
  float lead_ = 0;       // the eased lead along x
  float back_ = 0;       // the eased distance from the plane
};

}  // namespace stuntline
