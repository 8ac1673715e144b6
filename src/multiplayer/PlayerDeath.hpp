// A race rider's crash as every peer shows it: the rider turns into the kicked ragdoll
// and the bike comes apart. The owner's trigger sends "PlayerDeath" at the crash; it runs
// here on each peer's copy of the bike.
#pragma once

#include "bike/BikeController.hpp"

namespace stuntline::race {

void playerDeath(BikeController& bike);

}  // namespace stuntline::race
