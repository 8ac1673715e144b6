// The multiplayer module: the race's script components (and the lobby's).
#pragma once

#include "platform/scene/GameModule.hpp"

namespace stuntline {

GameModule multiplayerModule();

}  // namespace stuntline
