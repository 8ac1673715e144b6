// Installs the track module (see TrackModule.hpp).
#include "track/TrackModule.hpp"

#include <memory>

#include "track/BodyTrigger.hpp"
#include "track/CheckPointManager.hpp"
#include "track/CoinManager.hpp"
#include "track/FallCatch.hpp"
#include "track/GameManager.hpp"
#include "track/ObstacleAnimations.hpp"
#include "track/SoundManger.hpp"
#include "track/SoundMangerBikeSounds.hpp"

namespace stuntline {

GameModule trackModule() {
  // Nothing is registered when the module is built; the work waits in this function until it is
  // called with a context, whose registry and engine it fills.
  return {"track", [](ModuleContext& m) {
            m.registry.add<SoundManger>()
                .add<BodyTrigger>()
                .add<CheckPointManager>()
                .add<FinishLine>()
                .add<RampDownAnimatorControl>()
                .add<ContainerAnimation>()
                .add<ContainerRotateAnimationControl>()
                .add<ContainerRotateUp>()
                .add<GameManager>()
                .add<CoinManager>()
                .add<FallCatcher>();
            // Can be added before a SoundManger lives: the constructor only takes a reference to
            // this engine's player slot, and calls do nothing until that slot holds a live player.
            m.engine.addService(std::make_shared<SoundMangerBikeSounds>(m.engine));
          }};
}

}  // namespace stuntline
