// The set pieces a chapter puts at the start and the finish of each of its levels, behind
// the track: at the start a banner on two posts over the rider's head with the world's
// own things beside it (hay bales, a site cabin, cacti, a container, a hut with flags,
// floodlights), at the finish a grandstand with its crowd, pennants in the world's colours
// and, at night, floodlights. Decoration only: no collider, everything wholly behind the
// track's far edge.
#pragma once

#include <nlohmann/json.hpp>

#include "TrackPlan.hpp"
#include "Worlds.hpp"

namespace trackgen::look {

// The start's set piece, by the bike's start point on the ground, for a track `width`
// across whose scenery stands on `floor`.
nlohmann::json startSet(const World& world, const Point& start, float width, float floor);
// The finish's, by the finish line's point on the ground.
nlohmann::json finishSet(const World& world, const Point& finish, float width, float floor);

}  // namespace trackgen::look
