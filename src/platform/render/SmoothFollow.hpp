// Keeps the camera's object a distance behind and a height above a target, easing towards
// that spot with a damping rate, and looking at the target. The game changes only the
// distance. While a cut-scene plays on the same object, the cut-scene moves it instead.
#pragma once

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "core/SceneObject.hpp"

namespace stuntline {

class SmoothFollow : public Component {
 public:
  static constexpr std::string_view kTypeName = "SmoothFollow";
  static void describe(FieldList<SmoothFollow>& f) {
    f.field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("damping", &SmoothFollow::damping);
  }

  Handle<SceneObject> target;
  float distance = 10;
  float height = 5;
  float damping = 3;  // per second: the share of the gap closed is 1 - e^(-damping * dt)

  // Where the camera heads for: `distance` behind the target along the target's own
  // horizontal facing (its turn about y), `height` above it.
  Vec3 wantedPosition() const;
  void onLateWork() override;

 private:
  bool placed_ = false;  // the first frame puts the camera in place at once
};

}  // namespace stuntline
