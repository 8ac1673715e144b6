// What the menu controller tells the game's ride keeper (recorded rides, replays, best
// runs) and asks of it. The keeper is an engine service; without one the menu plays as it
// always did and offers no replay.
#pragma once

#include <functional>

#include "core/Service.hpp"
#include "storage/WinBanking.hpp"

namespace stuntline {

class RideEvents : public virtual Service {
 public:
  // Banks a win with the part of it the keeper keeps (the level's best run, or none).
  using WinBank = std::function<void(WinKeepsake* bestRun)>;
  // The level's end as the menu controller sees it: the finish reached, the ride lost
  // (the loss report), the bike put back at the last checkpoint. A win is banked through
  // `bank` (when given) once the ride it was ridden in is closed, at the next frame's start
  // (at once when no ride is being recorded), so that the ride is banked with it.
  virtual void won(WinBank bank) = 0;
  virtual void lost() = 0;
  virtual void repositioned() = 0;
  // A recorded ride plays instead of the rider: nothing of it is banked or recorded.
  virtual bool watching() const = 0;
  // True when the last ride of this level can be watched again.
  virtual bool canWatchAgain() const = 0;
  // Plays the winning run of the last ride again (the win page's button).
  virtual void watchAgain() = 0;
  // Ends watching: what is left of the ride runs unseen, then the win page shows again.
  virtual void stopWatching() = 0;
  // Recorded frames played per shown frame while watching: 1, or more for fast forward.
  virtual void setWatchSpeed(int framesPerShown) = 0;
  virtual int watchSpeed() const = 0;
};

}  // namespace stuntline
