// The bike module: the bike's script components, its run statics and the physics step
// the bike is tuned for.
#pragma once

#include "platform/scene/GameModule.hpp"

namespace stuntline {

GameModule bikeModule();

}  // namespace stuntline
