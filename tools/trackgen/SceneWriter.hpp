// Turns a laid-out track plan into a level scene file: camera with its follower, light,
// the sound-effect player, the bike, the ground sections ("Ground"), containers, coins,
// checkpoints and the finish.
#pragma once

#include <nlohmann/json.hpp>

#include "TrackPlan.hpp"

namespace trackgen {

nlohmann::json writeScene(const Plan& plan);

}  // namespace trackgen
