// The track module: the script components a level scene holds besides the bike.
#pragma once

#include "platform/scene/GameModule.hpp"

namespace stuntline {

GameModule trackModule();

}  // namespace stuntline
