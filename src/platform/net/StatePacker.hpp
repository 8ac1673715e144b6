// A game's compact form for the states some of its components stream. A state stream
// whose values the packer takes travels as a BikeState of a fixed 24 bytes instead of
// tagged values, and a received one is handed back through the packer as the same
// values; the room service carries the bytes and never looks inside. Without a packer
// every state travels tagged and compact states that arrive are dropped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Messages.hpp"
#include "platform/net/NetValue.hpp"

namespace stuntline::net {

class StatePacker {
 public:
  virtual ~StatePacker() = default;
  // The compact form of `values`; none when they are not of the shape it packs.
  virtual std::optional<PackedState> pack(const std::vector<NetValue>& values) const = 0;
  // The values back; none, with `why` saying which field is wrong, when the bytes are no
  // state of the form. Called from the room server's thread as well: it keeps no state.
  virtual std::optional<std::vector<NetValue>> unpack(const PackedState& bytes, std::string* why) const = 0;
};

// What a room server asks of every compact state before it relays one: why its bytes are
// no state of the form, or none when they are (ServerOptions::checkPackedState).
using PackedStateCheck = std::function<std::optional<std::string>(const PackedState&)>;

inline PackedStateCheck packedStateCheck(std::shared_ptr<const StatePacker> packer) {
  return [packer = std::move(packer)](const PackedState& bytes) -> std::optional<std::string> {
    std::string why;
    if (packer->unpack(bytes, &why)) return std::nullopt;
    return why;
  };
}

}  // namespace stuntline::net
