// The bike and track components of a level (bike controller, follower, rotator, sound
// effects), the bike's view of the menu controller and the run's statics.
#include "Game.hpp"
#include "bike/BikeController.hpp"
#include "bike/BikePos.hpp"
#include "bike/BikeStatics.hpp"
#include "track/SoundManger.hpp"
#include "ui/UIManager1BikeMenu.hpp"

namespace stuntline {

void installBikeComponents(Game& game) {
  game.registry().add<SoundManger>().add<BikeController>().add<BikePos>().add<TyreRotator>();
  game.engine().addService(std::make_shared<UIManager1BikeMenu>());
  BikeStatics::of(game.engine());
  // The bike's parts hang on joints between bodies of quite different masses; at 100 steps a
  // second the joints hold their shape under the rider's weight and the brake's impulse.
  game.engine().time().setFixedStep(0.01);
}

}  // namespace stuntline
