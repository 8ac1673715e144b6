// The list of what the game is built with: every platform module and game subsystem
// registers its component types and services here, and its drive commands below.
#include "Game.hpp"
#include "drive/DriveRunner.hpp"
#include "platform/physics/PhysicsModule.hpp"
#include "platform/scene/LogMessage.hpp"

namespace stuntline {

void installModules(Game& game) {
  game.registry().add<LogMessage>();
  addPhysicsComponents(game.registry());
  installPhysicsWorld(game.engine());
}

void installDriveCommands(DriveRunner& /*runner*/) {}

}  // namespace stuntline
