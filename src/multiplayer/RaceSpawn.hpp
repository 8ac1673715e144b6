// Where this peer's race bike starts: the local player's "spawn" property, checked. The
// lobby writes the properties, but they come from a peer: a value that is not a slot of
// this track, or a slot an earlier player of the room already holds, is refused with a
// log line and the player takes the first slot nobody holds. Offline (no room of others,
// no property) the rider starts alone from slot 0.
#pragma once

#include <cstddef>

#include "core/Log.hpp"
#include "platform/net/NetworkService.hpp"

namespace stuntline::race {

std::size_t spawnSlot(const net::NetworkService* net, std::size_t slots, Log& log);

}  // namespace stuntline::race
