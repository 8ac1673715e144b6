// Checked reads of what other peers send the lobby: player properties and nick names
// arrive from the network and are taken only when their type and range are right (the
// remote calls' arguments are read through their declarations, RoomCalls.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/NetValue.hpp"

namespace stuntline::lobby {

// The players a room holds, and so the spawn slots 0 to kRoomSize - 1.
constexpr int kRoomSize = 4;

// The int under `key` when it is a 32-bit int in [0, limit); none when it is missing,
// of another type or out of range.
std::optional<std::int32_t> intProperty(const net::PropertyTable& properties, std::string_view key,
                                        std::int32_t limit);

// The text without white space at either end.
std::string trimmed(std::string_view text);

// A line of the room's player list: "Player " + n + ":" + the nick name, trimmed.
std::string playerLine(int n, std::string_view nick);

}  // namespace stuntline::lobby
