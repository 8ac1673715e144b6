// What the race's components check before a remote call from a peer touches game state,
// beyond the argument count and types the room service checks against each call's
// declaration (RoomCalls.hpp): finite numbers within their range, and who sent it. A call
// that fails a check is dropped with one log line naming the call, the sender and the
// reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Engine.hpp"
#include "platform/net/RemoteCall.hpp"

namespace stuntline::race {

// Longest straight distance a race track may report (a track is a few hundred metres).
constexpr float kMaxTrackLength = 100000;

// Why argument i of a call (its count and types checked already, against the call's
// declaration) is not a finite number within [low, high]; none when it is.
std::optional<std::string> outsideRange(float v, float low, float high, std::size_t i);
std::optional<std::string> outsideRange(double v, double low, double high, std::size_t i);

// Writes "race: dropped the remote call 'NAME' from player N: WHY" and returns true, so
// a handler can `return dropped(...)` for a call it offers but refuses.
bool dropped(Engine& engine, std::string_view call, const net::RemoteCallInfo& info, const std::string& why);

}  // namespace stuntline::race
