// Race bikes dressed as their riders chose them (see RiderBike.hpp).
#include "multiplayer/RiderBike.hpp"

#include <variant>

#include "bike/BikeController.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"

namespace stuntline {

namespace race {

std::optional<CarChoice> carChoice(const net::PropertyTable& properties, int bikes) {
  const net::NetValue* v = net::findProperty(properties, "car");
  if (!v) return std::nullopt;
  const auto* n = std::get_if<std::int32_t>(v);
  // With bikes at 0 no number passes, so every value is refused.
  if (n && *n >= 0 && *n < bikes) return CarChoice{*n, std::nullopt};
  const std::string wanted =
      bikes > 0 ? "a bike from 0 to " + std::to_string(bikes - 1) : "a bike (none drawn)";
  return CarChoice{0, "the \"car\" value " + net::describe(*v) + " is not " + wanted};
}

}  // namespace race

std::int32_t RiderBike::owner() const {
  const auto id = object().getComponent<net::NetworkIdentity>();
  // 0 stands for a bike without a network identity; dressFromOwner looks up no player for it.
  return id ? id->ownerActor() : 0;
}

void RiderBike::onCreate() { dressFromOwner(); }

void RiderBike::onRoomEvent(const net::RoomEvent& event) {
  // Changes to other riders' properties must not touch this bike, and a change that leaves "car"
  // alone needs no new look.
  if (event.kind != net::RoomEvent::Kind::PropertiesChanged || event.player.actor != owner()) return;
  if (net::findProperty(event.changed, "car")) dressFromOwner();
}

void RiderBike::dressFromOwner() {
  const auto* net = engine().service<net::NetworkService>();
  const net::Player* rider = net && owner() != 0 ? net->player(owner()) : nullptr;
  const auto bike = object().getComponent<BikeController>();
  if (!rider || !bike) return;
  const auto choice = race::carChoice(rider->properties, bike->bikeChoices());
  // An empty dressedAs_ differs from every bike number, so a first choice of 0 still dresses the
  // bike. A refused value counts as bike 0: with 5 bikes, 99 is logged and dressed as 0, and a
  // later 120 returns here with no second log line. If "car" is missing, the bike keeps the look
  // it has.
  if (!choice || choice->bike == dressedAs_) return;
  if (choice->refusal)
    engine().log().write("race: refused " + *choice->refusal + " from player " + std::to_string(owner()) +
                         "; the bike '" + object().name() + "' rides as bike 0");
  bike->dressAs(choice->bike);
  dressedAs_ = choice->bike;
}

}  // namespace stuntline
