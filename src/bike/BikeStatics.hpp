// The run's bike statics, one set per engine (engine.state<BikeStatics>()): the bike
// created most recently, the level's score and its coins. The bike module publishes the
// two numbers to drive scripts as BikeController.score and BikeController.coinsCollected.
// `crashes` counts the crashes run in this engine (any bike's), so the track can tell
// that parts may be flying loose without looking at the bikes.
#pragma once

#include "core/Handle.hpp"

namespace stuntline {

class BikeController;

struct BikeStatics {
  Handle<BikeController> instance;
  int score = 0;
  int coinsCollected = 0;
  int crashes = 0;
};

}  // namespace stuntline
