// Back from a race: the start scene, whose menu leads to the multiplayer page.
#include "multiplayer/BackToLobby.hpp"

#include "platform/scene/SceneManager.hpp"

namespace stuntline {

void backToLobby(Engine& engine) {
  if (auto* scenes = engine.service<SceneManager>()) scenes->loadAsync("StartScene");
}

}  // namespace stuntline
