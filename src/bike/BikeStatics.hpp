// The run's bike statics, one set per engine: the bike created most recently, the level's
// score and its coins. Drive scripts read the two numbers as BikeController.score and
// BikeController.coinsCollected.
#pragma once

#include "core/Engine.hpp"
#include "core/Handle.hpp"
#include "core/Service.hpp"

namespace stuntline {

class BikeController;

struct BikeStatics : Service {
  Handle<BikeController> instance;
  int score = 0;
  int coinsCollected = 0;

  // The engine's set, made (and its statics published) on first use.
  static BikeStatics& of(Engine& engine);
};

}  // namespace stuntline
