// The multiplayer module: the lobby and room menu, and the race's own components.
#pragma once

#include "platform/scene/GameModule.hpp"

namespace stuntline {

GameModule multiplayerModule();

}  // namespace stuntline
