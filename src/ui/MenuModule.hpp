// The menu module: the menu controller and the start scene's components, the menu's
// statics, and the bike's view of the menu.
#pragma once

#include "platform/scene/GameModule.hpp"

namespace stuntline {

GameModule menuModule();

}  // namespace stuntline
