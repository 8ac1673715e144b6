// A race track's scene: the level's objects without the ridden bike and its level
// manager, with four spawn points on a starting grid behind the start, the race's level
// manager (GameManager1) and race manager (NetRaceManager), each with its scene network
// identity. The level manager comes first, so that it has switched the room service to
// offline mode, where nobody is connected, before the race manager spawns a bike.
#pragma once

#include <nlohmann/json.hpp>

#include "TrackPlan.hpp"

namespace trackgen {

// How many riders a race track starts.
constexpr int kRaceSpawnPoints = 4;

nlohmann::json raceScene(const Plan& plan, nlohmann::json objects);

}  // namespace trackgen
