// A follower that keeps its scene object at a bike part's position without turning: the
// camera looks at it. The level managers point it at each new bike.
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class BikePos : public Component {
 public:
  static constexpr std::string_view kTypeName = "BikePos";
  static void describe(FieldList<BikePos>& f) { f.field("bike", &BikePos::bike); }

  Handle<SceneObject> bike;

  // The follower of the current scene (set on creation); null when there is none.
  static BikePos* instance(const Engine& engine);

  void onCreate() override;
  void onFirstFrame() override;
  void onTick() override;
};

// Where an engine keeps its live follower (engine.state<BikePosStatics>()).
struct BikePosStatics {
  Handle<BikePos> instance;
};

// Turns its object every frame tick by `speed` degrees about its own forward axis, or
// about the world axis `rotAxis` when `helecope` is set (wheels, coins, rotors).
class TyreRotator : public Component {
 public:
  static constexpr std::string_view kTypeName = "TyreRotator";
  static void describe(FieldList<TyreRotator>& f) {
    f.field("speed", &TyreRotator::speed)
        .field("helecope", &TyreRotator::helecope)
        .field("rotAxis", &TyreRotator::rotAxis);
  }

  int speed = 0;
  bool helecope = false;
  Vec3 rotAxis{0, 0, 0};

  void onTick() override;
};

}  // namespace stuntline
