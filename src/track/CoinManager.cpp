// Coins and the run-ending "World" (see CoinManager.hpp).
#include "track/CoinManager.hpp"

#include "bike/BikeController.hpp"
#include "platform/physics/Colliders.hpp"
#include "track/CoinFlight.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {

// The target is measured once and shared by all later flights; CoinAnimation reads it, so this
// must run before the first pickup.
void CoinManager::onFirstFrame() {
  targetPosition = coins::iconTarget(engine());
  BC = object().getComponentInParent<BikeController>();
  coins::writeCounter(engine());
}

void CoinManager::onTriggerEntry(const Contact& contact) {
  SceneObject* other = contact.otherObject.tryGet();
  if (!other) return;
  if (other->hasTag("Coin")) {
    if (Collider* pickup = coins::uncounted(*other, contact)) {
      // At rate 2 the flight takes about half a second.
      coins::collect(*this, CoinAnimation(2, other->handle()), *pickup, CoinScore);
    }
  }
  if (other->hasTag("World")) {
    BikeController* bike = BC.tryGet();
    // The crash flag goes up before the menu ends the run, and the body is switched off last.
    // Without a bike the menu is still told.
    if (bike) bike->crash = true;
    if (auto* menu = engine().service<TrackMenu>()) menu->OnGameOver();
    if (bike && bike->body) bike->body->object().setActive(false);
  }
}

Sequence CoinManager::CoinAnimation(float rate, Handle<SceneObject> coin) {
  return coins::flight(engine(), rate, std::move(coin), targetPosition);
}

}  // namespace stuntline
