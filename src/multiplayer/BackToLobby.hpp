// The way back from a race to the multiplayer menu.
#pragma once

#include "core/Engine.hpp"

namespace stuntline {

void backToLobby(Engine& engine);

}  // namespace stuntline
