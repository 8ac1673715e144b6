// Every remote call the lobby and the race send each other, each declared once: its name
// and its arguments' types. Senders build their calls from these declarations, receivers
// read the arguments back through them, and the two tables below are what the room
// service checks each call against before a component sees it (a call not declared, or
// with other arguments, is dropped there with one log line).
#pragma once

#include <cstdint>

#include "platform/net/RemoteCall.hpp"

namespace stuntline::calls {

// The room menu (LobbyMenu): the host shows the drawn track and starts the race on it.
inline constexpr net::RemoteCallDecl<std::int32_t> UpdateTrack{"UpdateTrack"};  // track picture index
inline constexpr net::RemoteCallDecl<std::int32_t> LoadRace{"LoadRace"};        // race track number

// The race manager (NetRaceManager): loads confirmed, the countdown, the progress bars.
inline constexpr net::RemoteCallDecl<> ConfirmLoad{"ConfirmLoad"};
inline constexpr net::RemoteCallDecl<double> StartCountdown{"StartCountdown"};  // room time of the start
// Offered by the race manager and the level manager (GameManager1) alike.
inline constexpr net::RemoteCallDecl<> bodyTriggerTrack{"bodyTriggerTrack"};

// The rider trigger (BodyTrigger1) and, for the crash, the coin pickup (CoinManager1).
inline constexpr net::RemoteCallDecl<float> startTrack{"startTrack"};           // track length
inline constexpr net::RemoteCallDecl<float, float> trackLength{"trackLength"};  // length, distance left
inline constexpr net::RemoteCallDecl<> PlayerDeath{"PlayerDeath"};
inline constexpr net::RemoteCallDecl<double> finishTime{"finishTime"};  // room time of the finish

// The tables the multiplayer module declares to the room service; their owners name the
// log lines of refused calls ("lobby: dropped ...", "race: dropped ...").
net::RemoteCallTable lobbyCalls();
net::RemoteCallTable raceCalls();

}  // namespace stuntline::calls
