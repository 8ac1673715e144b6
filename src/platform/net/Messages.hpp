// The messages of the room service and their encoding (docs/net-wire-format.md). One flat
// struct carries every kind; which fields a kind uses is listed with MessageType. Decoding
// checks the version, the kind, every length and range, and that nothing trails; a fault
// gives a message saying what and where instead of a Message.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetValue.hpp"

namespace stuntline::net {

inline constexpr std::uint8_t kWireVersion = 1;

// Limits every peer keeps to and the server enforces.
struct WireLimits {
  static constexpr std::size_t kMaxMessageBytes = 4096;            // one whole message
  static constexpr std::size_t kMaxNameChars = 32;                 // nick, room, property key, call name
  static constexpr std::size_t kMaxNameBytes = 4 * kMaxNameChars;  // UTF-8 bytes of a name
  static constexpr std::size_t kMaxTemplateBytes = 64;
  static constexpr std::size_t kMaxStringValueBytes = 256;
  static constexpr std::size_t kMaxValues = 32;      // arguments, stream values
  static constexpr std::size_t kMaxProperties = 16;  // keys in one property change
  static constexpr std::size_t kMaxRoomPlayers = 16;
  static constexpr std::size_t kMaxIdentitiesPerObject = 16;
  static constexpr std::size_t kMaxReasonBytes = 128;
};

enum class MessageType : std::uint8_t {
  // client -> server                      fields used
  Hello = 1,          // name (nick)
  SetNick = 2,        // name
  JoinLobby = 3,      // -
  CreateRoom = 4,     // name, maxPlayers, visible, open
  JoinRandom = 5,     // -
  JoinNamed = 6,      // name
  LeaveRoom = 7,      // -
  SetProperties = 8,  // actor (whose), properties
  RemoteCall = 9,     // identity, name, values
  Instantiate = 10,   // name (template), identity (first), count, position, rotation
  Destroy = 11,       // identity
  State = 12,         // identity, values
  ClockRequest = 13,  // time (client send time)
  // server -> client
  Welcome = 64,            // time (server clock)
  LobbyJoined = 65,        // -
  RoomCreated = 66,        // name
  RoomJoined = 67,         // name, maxPlayers, visible, open, actor (yours), host, players
  CreateFailed = 68,       // reason
  JoinFailed = 69,         // reason
  RandomJoinFailed = 70,   // -
  PlayerEntered = 71,      // actor, name (nick)
  PlayerLeft = 72,         // actor
  HostChanged = 73,        // actor
  PropertiesChanged = 74,  // actor, properties
  RemoteCallRelay = 75,    // actor (sender), identity, name, values
  Instantiated = 76,       // actor (owner), name (template), identity, count, position, rotation
  Destroyed = 77,          // identity (first of the object)
  StateRelay = 78,         // actor (sender), identity, values
  ClockReply = 79,         // time (echoed client time), serverTime
  Refused = 80,            // refusedType, reason
  NickChanged = 81,        // actor, name
  LeftRoom = 82,           // -
};

const char* messageTypeName(MessageType type);

struct PlayerEntry {
  std::int32_t actor = 0;
  std::string nick;
  PropertyTable properties;
};

struct Message {
  MessageType type = MessageType::JoinLobby;
  std::int32_t actor = 0;
  std::int32_t host = 0;
  std::int32_t identity = 0;
  std::uint8_t count = 0;
  std::uint8_t maxPlayers = 0;
  bool visible = true;
  bool open = true;
  std::uint8_t refusedType = 0;
  std::string name;
  std::string reason;
  std::array<float, 3> position{};
  std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
  double time = 0;
  double serverTime = 0;
  std::vector<NetValue> values;
  PropertyTable properties;
  std::vector<PlayerEntry> players;
};

std::vector<std::uint8_t> encode(const Message& m);

struct DecodeResult {
  std::optional<Message> message;
  std::string error;  // set when message is empty
};
DecodeResult decode(std::span<const std::uint8_t> bytes);

// Names shown to players and used as keys: valid UTF-8 of 1..32 characters with no
// control characters. `allowEmpty` admits "" (a nick not chosen yet).
bool isPrintableName(std::string_view s, bool allowEmpty = false);
// The longest printable name in `s`: broken UTF-8 and control characters dropped, cut
// after 32 characters.
std::string toPrintableName(std::string_view s);

}  // namespace stuntline::net
