// The tables of the declared remote calls (see RoomCalls.hpp).
#include "multiplayer/RoomCalls.hpp"

namespace stuntline::calls {

net::RemoteCallTable lobbyCalls() { return {"lobby", {UpdateTrack.spec(), LoadRace.spec()}}; }

net::RemoteCallTable raceCalls() {
  return {"race",
          {ConfirmLoad.spec(), StartCountdown.spec(), bodyTriggerTrack.spec(), startTrack.spec(),
           trackLength.spec(), PlayerDeath.spec(), finishTime.spec()}};
}

}  // namespace stuntline::calls
