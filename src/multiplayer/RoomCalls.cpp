// The tables of the declared remote calls (see RoomCalls.hpp).
#include "multiplayer/RoomCalls.hpp"

namespace stuntline::calls {

net::RemoteCallTable lobbyCalls() { return {"lobby", {UpdateTrack.signature(), LoadRace.signature()}}; }

net::RemoteCallTable raceCalls() {
  return {"race",
          {ConfirmLoad.signature(), StartCountdown.signature(), bodyTriggerTrack.signature(),
           startTrack.signature(), trackLength.signature(), PlayerDeath.signature(), finishTime.signature()}};
}

}  // namespace stuntline::calls
