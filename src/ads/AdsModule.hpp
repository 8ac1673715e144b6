// The advert module: the local advert stand-ins (with their card and pacing) and the
// components that ask for adverts at the game's fixed moments.
#pragma once

#include "platform/scene/GameModule.hpp"

namespace stuntline {

GameModule adsModule();

}  // namespace stuntline
