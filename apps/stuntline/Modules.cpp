// The list of what the game is built with: every platform module and game subsystem
// registers its component types and services here, and its drive commands below.
#include "Game.hpp"
#include "drive/DriveRunner.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/scene/LogMessage.hpp"

namespace stuntline {

namespace {

// The room service: connection settings from content/net.json, --server over them.
void installNetwork(Game& game) {
  game.registry().add<net::NetworkIdentity>();
  auto settings = net::ConnectionSettings::read(game.options().content);
  if (game.options().server) {
    std::string error;
    if (!net::ConnectionSettings::applyServerOption(*game.options().server, settings, &error))
      throw std::runtime_error(error);
  }
  game.engine().addService(std::make_shared<net::NetworkService>(game.engine(), game.content(),
                                                                 &game.scenes(), std::move(settings)));
}

}  // namespace

void installModules(Game& game) {
  game.registry().add<LogMessage>();
  installNetwork(game);
}

void installDriveCommands(DriveRunner& /*runner*/) {}

}  // namespace stuntline
