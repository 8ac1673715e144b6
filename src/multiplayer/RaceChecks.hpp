// What the race's components check before a remote call from a peer touches game state:
// the argument count and types, finite numbers within their range, and who sent it. A
// call that fails a check is dropped with one log line naming the call, the sender and
// the reason.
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

// The call's arguments are exactly `count` values; none when they are not.
std::optional<std::string> argumentCount(const net::RemoteArgs& args, std::size_t count);
// Argument i as a 32-bit float that is finite and within [low, high].
std::optional<float> floatArg(const net::RemoteArgs& args, std::size_t i, float low, float high,
                              std::string* why);
// Argument i as a 64-bit float that is finite and within [low, high].
std::optional<double> doubleArg(const net::RemoteArgs& args, std::size_t i, double low, double high,
                                std::string* why);

// Writes "race: dropped the remote call 'NAME' from player N: WHY" and returns true, so
// a handler can `return dropped(...)` for a call it offers but refuses.
bool dropped(Engine& engine, std::string_view call, const net::RemoteCallInfo& info, const std::string& why);

}  // namespace stuntline::race
