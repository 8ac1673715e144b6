// Leaving a race (see RaceExitService.hpp).
#include "multiplayer/RaceExitService.hpp"

#include "multiplayer/BackToLobby.hpp"
#include "multiplayer/NetRaceManager.hpp"

namespace stuntline {

void RaceExitService::leaveRace() {
  if (NetRaceManager* race = NetRaceManager::instance(engine_))
    race->ResetToMenu();
  else
    backToLobby(engine_);
}

}  // namespace stuntline
