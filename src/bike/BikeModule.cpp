// Installs the bike module (see BikeModule.hpp).
#include "bike/BikeModule.hpp"

#include <memory>
#include <string>

#include "bike/BikeController.hpp"
#include "bike/BikePos.hpp"
#include "bike/BikeStatics.hpp"
#include "bike/RagdollSkin.hpp"
#include "bike/RiderPose.hpp"
#include "platform/scene/NumberFiles.hpp"

namespace stuntline {

namespace {

// The game's fixed physics step. The bike's parts hang on joints between bodies of quite
// different masses; at 100 steps a second the joints hold their shape under the rider's
// weight and the brake's impulse.
constexpr double kFixedStepSeconds = 0.01;

void install(ModuleContext& m) {
  m.registry.add<BikeController>()
      .add<BikePos>()
      .add<TyreRotator>()
      .add<RagdollTest>()
      .add<AnimatorTest>()
      .add<RagdollSkin>();
  BikeStatics& statics = BikeController::statics(m.engine);
  m.engine.statics().add("BikeController.score", [&statics] { return std::to_string(statics.score); });
  m.engine.statics().add("BikeController.coinsCollected",
                         [&statics] { return std::to_string(statics.coinsCollected); });
  m.engine.time().setFixedStep(kFixedStepSeconds);
  // Each garage bike's handling file, read when a bike is dressed as it.
  m.engine.addService(std::make_shared<NumberFiles>(m.content.folders()));
}

}  // namespace

GameModule bikeModule() { return {"bike", install}; }

}  // namespace stuntline
