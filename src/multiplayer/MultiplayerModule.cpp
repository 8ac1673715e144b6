// Installs the multiplayer module (see MultiplayerModule.hpp).
#include "multiplayer/MultiplayerModule.hpp"

#include "multiplayer/LobbyMenu.hpp"
#include "multiplayer/RoomJoiner.hpp"

namespace stuntline {

GameModule multiplayerModule() {
  return {"multiplayer", [](ModuleContext& m) {
            m.registry.add<LobbyMenu>();
            m.registry.add<RoomJoiner>();
          }};
}

}  // namespace stuntline
