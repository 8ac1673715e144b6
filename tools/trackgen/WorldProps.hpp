// The things that stand behind the track in each world, laid along the whole plan: pines
// and rocks in the meadow; cut benches, diggers, trucks and gravel heaps in the quarry;
// cacti, boulders, arches and buttes in the canyon; a quay with cranes, stacked containers
// and ships on the sea at the harbour (with lamps at night); frosted pines, outcrops and a
// hut on the pass; halls, tanks, chimneys, floodlights and a city's towers in the yard.
// Tall things keep well back from the track's far edge, so the band of screen the bike
// rides through stays clear; all of it is decoration behind the track (z beyond its far
// edge), made the same for the same plan.
#pragma once

#include <nlohmann/json.hpp>

#include "LookParts.hpp"
#include "TrackPlan.hpp"
#include "Worlds.hpp"

namespace trackgen::look {

// The world's props for the plan, standing on the ground `floor` high behind a track
// `width` across.
nlohmann::json worldProps(const World& world, const Plan& plan, float width, float floor, parts::Dice& dice);

}  // namespace trackgen::look
