// Each race bike is drawn, on every peer, as its rider chose it in the room: the lobby
// keeps the choice in the rider's "car" player property, and this component on the race
// bike dresses the bike (model, paint, outfit) as that garage bike when the bike is made
// and again should the owner's "car" change later. The value arrives from another peer,
// so it is checked before it dresses anything: a 32-bit int naming one of the bikes this
// game draws; anything else rides as the first bike, with a log line. A rider with no
// "car" (a track played offline) keeps the garage's own choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/net/NetValue.hpp"
#include "platform/net/RoomEvents.hpp"

namespace stuntline {

namespace race {

// The garage bike a rider's properties ask for, out of `bikes`; `refusal` says why a
// value was not taken (then `bike` is 0). None when the properties hold no "car".
struct CarChoice {
  int bike = 0;
  std::optional<std::string> refusal;
};
std::optional<CarChoice> carChoice(const net::PropertyTable& properties, int bikes);

}  // namespace race

class BikeController;

class RiderBike : public Component, public net::RoomEventReceiver {
 public:
  static constexpr std::string_view kTypeName = "RiderBike";
  static void describe(FieldList<RiderBike>&) {}

  void onCreate() override;
  void onRoomEvent(const net::RoomEvent& event) override;

  // The garage bike this race bike is drawn as; none while it keeps the garage's choice.
  std::optional<int> dressedAs() const { return dressedAs_; }

 private:
  // Dresses the bike as its owner's "car", when he has one and it differs from now.
  void dressFromOwner();
  std::int32_t owner() const;

  std::optional<int> dressedAs_;
};

}  // namespace stuntline
