#include "multiplayer/BackToLobby.hpp"

#include "core/Engine.hpp"
#include "multiplayer/LobbyMenu.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/scene/SceneManager.hpp"

namespace stuntline {

void backToLobby(Engine& engine) {
  if (auto* net = engine.service<net::NetworkService>()) net->leaveRoom();
  engine.time().setTimeScale(1);
  auto* scenes = engine.service<SceneManager>();
  auto lobby = LobbyMenu::statics(engine).instance;
  if (lobby && (!scenes || scenes->currentBuildIndex() == 0)) {
    // Already in the menu: the lobby page turns back to its rooms page.
    lobby->showOutsideRoom();
    return;
  }
  // From a race: the start scene makes a fresh interface, whose lobby opens its page.
  LobbyMenu::statics(engine).openOnStart = true;
  if (scenes) scenes->load(0);
}

}  // namespace stuntline
