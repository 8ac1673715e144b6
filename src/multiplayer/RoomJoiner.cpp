/*
 * Passes the stored room name to the network service, if there is one.
 */
#include "multiplayer/RoomJoiner.hpp"

#include "core/Engine.hpp"
#include "platform/net/NetworkService.hpp"

namespace stuntline {

void RoomJoiner::Join() {
  if (auto* net = engine().service<net::NetworkService>()) net->joinRoom(roomName_);
}

}  // namespace stuntline
