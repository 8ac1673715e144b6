// The list of what the game is built with: every platform module and game subsystem
// registers its component types and services here, and its drive commands below.
#include "Game.hpp"
#include "drive/BikeCommands.hpp"
#include "drive/DriveRunner.hpp"
#include "drive/InterfaceCommands.hpp"
#include "drive/MediaCommands.hpp"
#include "platform/audio/AudioModule.hpp"
#include "platform/physics/PhysicsModule.hpp"
#include "platform/render/RenderModule.hpp"
#include "platform/scene/LogMessage.hpp"
#include "platform/ui/UiModule.hpp"

namespace stuntline {

void installGameComponents(Game& game);
void installBikeComponents(Game& game);

void installModules(Game& game) {
  game.registry().add<LogMessage>();
  // Input first: the interface reads the frame's input snapshot in the same phase.
  installInterface(game.engine(), game.registry());
  installAudio(game.engine(), game.registry(), game.content(), game.options().headless);
  addPhysicsComponents(game.registry());
  installPhysicsWorld(game.engine());
  if (auto window = installRender(game.engine(), game.registry(), game.content(), game.options().headless)) {
    game.windowFrame = [window](Game& g) { window->frame(g.engine()); };
    game.windowLoop = [](Game& g) {
      while (!g.engine().quitRequested()) g.runFrame();
      return 0;
    };
  }
  installGameComponents(game);
  installBikeComponents(game);
}

void installDriveCommands(DriveRunner& runner) {
  addInterfaceCommands(runner);
  addMediaCommands(runner);
  addBikeCommands(runner);
}

}  // namespace stuntline
