// Coin pickups, on the bike's frame: a coin the bike touches stops being collectable,
// flies up to the heads-up coin icon while it shrinks, and is gone; the run's score and
// coin count rise, the coin sound plays and the counter shows collected over available.
// A touch of anything tagged "World" ends the run at once.
#pragma once

#include <optional>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class BikeController;

class CoinManager : public Component {
 public:
  static constexpr std::string_view kTypeName = "CoinManager";

  int CoinScore = 0;             // score per coin
  Vec3 targetPosition{0, 0, 0};  // screen x, screen y, distance in front of the camera
  Handle<BikeController> BC;

  static void describe(FieldList<CoinManager>& f) { f.field("CoinScore", &CoinManager::CoinScore); }

  void onFirstFrame() override;
  void onTriggerEntry(const Contact& contact) override;

  // The flight of a collected coin to the coin icon: each frame it covers the share p of
  // its remaining way, p growing by the frame time x rate, until p reaches 1.
  Sequence CoinAnimation(float rate, Handle<SceneObject> coin);
};

}  // namespace stuntline
