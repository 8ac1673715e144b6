// Coins in a race (see CoinManager1.hpp).
#include "multiplayer/CoinManager1.hpp"

#include "multiplayer/PlayerDeath.hpp"
#include "multiplayer/RaceChecks.hpp"
#include "multiplayer/RoomCalls.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/physics/Colliders.hpp"
#include "track/CoinFlight.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {
// A bike without a network identity counts as this peer's own, so its contacts are handled here.
bool CoinManager1::isMine() const {
  const auto id = object().getComponent<net::NetworkIdentity>();
  return !id || id->isMine();
}

void CoinManager1::onFirstFrame() {
  targetPosition = coins::iconTarget(engine());
  // With multiplayer set, BC keeps whatever the field was given; it is looked up among the parents
  // only when it is not.
  if (!multiplayer) BC = object().getComponentInParent<BikeController>();
  coins::writeCounter(engine());
}

void CoinManager1::onTriggerEntry(const Contact& contact) {
  // Comes first so that another rider's copy touching a coin or the track here changes neither the
  // score nor this rider's ride.
  if (!isMine()) return;
  SceneObject* other = contact.otherObject.tryGet();
  if (!other) return;
  if (other->hasTag("Coin")) {
    // A null result skips both the count and the flight.
    if (Collider* pickup = coins::uncounted(*other, contact)) {
      coinCounter += 1;
      coins::collect(*this, CoinAnimation(2, other->handle()), *pickup, CoinScore);
    }
  }
  if (other->hasTag("World")) {
    // The menu and the remote call do not depend on the bike: with BC empty the ride still ends
    // and PlayerDeath still goes out.
    BikeController* bike = BC.tryGet();
    if (bike) bike->crash = true;
    if (auto* menu = engine().service<TrackMenu>()) menu->OnGameOver();
    if (bike && bike->body) bike->body->object().setActive(false);
    if (auto id = object().getComponent<net::NetworkIdentity>()) id->call(calls::PlayerDeath);
  }
}

bool CoinManager1::onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                                const net::RemoteCallInfo& info) {
  if (!calls::PlayerDeath.is(name)) return false;
  std::string why;
  if (!calls::PlayerDeath.read(args, &why)) return race::dropped(engine(), name, info, why);
  const auto id = object().getComponent<net::NetworkIdentity>();
  // A call made by this game passes as it is; one from a peer needs an identity here whose owner
  // is the sender.
  if (!info.fromHere && (!id || info.senderActor != id->ownerActor()))
    return race::dropped(engine(), name, info, "only the bike's owner reports its crash");
  if (BikeController* bike = BC.tryGet()) race::playerDeath(*bike);
  return true;
}

Sequence CoinManager1::CoinAnimation(float rate, Handle<SceneObject> coin) {
  return coins::flight(engine(), rate, std::move(coin), targetPosition);
}

}  // namespace stuntline
