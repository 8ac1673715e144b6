// Installs the multiplayer module (see MultiplayerModule.hpp). One registration a line.
#include "multiplayer/MultiplayerModule.hpp"

#include "multiplayer/BikeStateFormat.hpp"
#include "multiplayer/BodyTrigger1.hpp"
#include "multiplayer/CoinManager1.hpp"
#include "multiplayer/GameManager1.hpp"
#include "multiplayer/LobbyMenu.hpp"
#include "multiplayer/NetBikeSync.hpp"
#include "multiplayer/NetRaceManager.hpp"
#include "multiplayer/RaceExitService.hpp"
#include "multiplayer/RiderBike.hpp"
#include "multiplayer/RiderNameTag.hpp"
#include "multiplayer/RoomCalls.hpp"
#include "multiplayer/RoomJoiner.hpp"
#include "platform/net/NetworkService.hpp"

namespace stuntline {

GameModule multiplayerModule() {
  // The lambda does the work: building the module value registers nothing, and the components and
  // calls appear only when the lambda is run with a context.
  return {"multiplayer", [](ModuleContext& m) {
            m.registry.add<LobbyMenu>();
            m.registry.add<RoomJoiner>();
            m.registry.add<NetRaceManager>();
            m.registry.add<GameManager1>();
            // The three state components are registered one by one; their shared base,
            // BikeStateFollower, has no type name or field list of its own and is not registered.
            m.registry.add<NetBikeSync>();
            m.registry.add<NetBikeSync1>();
            m.registry.add<NetBikeSync2>();
            m.registry.add<BodyTrigger1>();
            m.registry.add<CoinManager1>();
            m.registry.add<RiderNameTag>();
            m.registry.add<RiderBike>();
            m.engine.addService(std::make_shared<RaceExitService>(m.engine));
            // The network service is optional. Without it the components and the exit service are
            // still installed, but no remote calls are declared and no state packer is set.
            if (auto* net = m.engine.service<net::NetworkService>()) {
              net->declareCalls(calls::lobbyCalls());
              net->declareCalls(calls::raceCalls());
              net->setStatePacker(std::make_shared<race::BikeStatePacker>());
            }
          }};
}

}  // namespace stuntline
