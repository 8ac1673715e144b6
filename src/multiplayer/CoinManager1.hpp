// Coin pickups of a race bike, on its frame. Only the owner's copy counts contacts: a
// coin it touches stops colliding, flies to the coin icon shrinking and is gone, and the
// run's score and coins rise; touching anything tagged "World" ends the ride and sends
// "PlayerDeath" to every peer.
#pragma once

#include <optional>

#include "bike/BikeController.hpp"
#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/net/RemoteCall.hpp"

namespace stuntline {

class CoinManager1 : public Component, public net::RemoteCallReceiver {
 public:
  static constexpr std::string_view kTypeName = "CoinManager1";

  int coinCounter = 50;
  int CoinScore = 0;
  Vec3 targetPosition{0, 0, 0};
  Handle<BikeController> BC;
  bool multiplayer = false;

  static void describe(FieldList<CoinManager1>& f) {
    f.field("CoinScore", &CoinManager1::CoinScore)
        .field("BC", &CoinManager1::BC)
        .field("multiplayer", &CoinManager1::multiplayer);
  }

  void onFirstFrame() override;
  void onTriggerEntry(const Contact& contact) override;
  bool onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                    const net::RemoteCallInfo& info) override;

  Sequence CoinAnimation(float rate, Handle<SceneObject> coin);

 private:
  bool isMine() const;
};

}  // namespace stuntline
