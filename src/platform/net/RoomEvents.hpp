// What the room service tells the game: players, the room, and the events it delivers
// on the main thread in the frame's network phase. Components that want the events
// implement RoomEventReceiver; the service hands each event to every live one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/NetValue.hpp"

namespace stuntline::net {

struct Player {
  std::int32_t actor = 0;
  std::string nick;
  PropertyTable properties;
  bool isLocal = false;
};

struct RoomOptions {
  int maxPlayers = 4;
  bool visible = true;
  bool open = true;
};

struct RoomInfo {
  std::string name;
  RoomOptions options;
  std::vector<Player> players;  // join order
  std::int32_t host = 0;
};

enum class DisconnectCause {
  ClientLeft,     // this game disconnected
  ConnectFailed,  // nothing answered
  TimedOut,       // the server went silent
  ServerClosed,   // the server shut down or closed the connection
  Refused,        // the server disconnected this game for broken messages
  WrongVersion,
  Dropped,  // the server had given up on this game while it was silent (stopped, asleep)
};
const char* causeName(DisconnectCause cause);

struct RoomEvent {
  enum class Kind {
    Connected,
    LobbyJoined,
    RoomCreated,
    RoomJoined,
    CreateRoomFailed,
    JoinRoomFailed,
    RandomJoinFailed,
    PlayerEntered,
    PlayerLeft,
    HostChanged,
    PropertiesChanged,
    Disconnected,
    RoomClosed,  // the server took this game out of its room (it held nobody else too long)
    ConnectRetry,  // a try to connect went unanswered; another follows (reason says when)
  };
  RoomEvent() = default;
  RoomEvent(Kind k) : kind(k) {}  // NOLINT: events are made from their kind
  Kind kind = Kind::Connected;
  Player player;          // PlayerEntered, PlayerLeft, HostChanged (the new host), PropertiesChanged
  PropertyTable changed;  // PropertiesChanged: the keys that changed
  std::string reason;     // the failures, ConnectRetry, and Disconnected when it is known
  DisconnectCause cause = DisconnectCause::ClientLeft;
};
const char* eventName(RoomEvent::Kind kind);

class RoomEventReceiver {
 public:
  virtual ~RoomEventReceiver() = default;
  virtual void onRoomEvent(const RoomEvent& event) = 0;
};

}  // namespace stuntline::net
