// A checkpoint: a trigger gate across the track. Each time the rider's body enters it,
// it becomes the place a regenerated bike starts from; the first time the rider leaves
// it, its fuel-station stand plays its animation and the checkpoint sound plays.
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class CheckPointManager : public Component {
 public:
  static constexpr std::string_view kTypeName = "CheckPointManager";

  Handle<SceneObject> fuelStationStand;  // carries a LegacyAnimation
  int count = 0;                         // 1 once the rider has left this checkpoint

  static void describe(FieldList<CheckPointManager>& f) {
    f.field("fuelStationStand", &CheckPointManager::fuelStationStand);
  }

  void onTriggerEntry(const Contact& contact) override;
  void onTriggerExit(const Contact& contact) override;
};

// The finish line's own trigger: it only notes that the bike has come through (the
// rider-body trigger completes the level).
class FinishLine : public Component {
 public:
  static constexpr std::string_view kTypeName = "FinishLine";
  void onTriggerEntry(const Contact& contact) override;
};

}  // namespace stuntline
