// Leaving a race from the win page: the race manager's way out when a race is loaded
// (out of the room, back to the lobby), else straight back to the lobby.
#pragma once

#include "core/Engine.hpp"
#include "ui/RaceExit.hpp"

namespace stuntline {

class RaceExitService : public RaceExit {
 public:
  explicit RaceExitService(Engine& engine) : engine_(engine) {}
  void leaveRace() override;

 private:
  Engine& engine_;
};

}  // namespace stuntline
