// The way out of a race that the win page's lobby button takes; the multiplayer module
// offers it as a service: leave the room and go back to the multiplayer menu.
#pragma once

#include "core/Service.hpp"

namespace stuntline {

class RaceExit : public Service {
 public:
  virtual void leaveRace() = 0;
};

}  // namespace stuntline
