// The messages of the room service and their encoding (docs/net-wire-format.md). One flat
// struct carries every kind; which fields a kind uses, and in which order they travel, is
// the kind's layout in Messages.cpp, which encoding and decoding both follow. Decoding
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

inline constexpr std::uint8_t kWireVersion = 3;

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
  static constexpr std::size_t kMaxAddressBytes = 64;
  // A relay is its request with the sender's actor (4 bytes) in front, so a request that
  // is relayed may be at most this long for its relay to fit in one message.
  static constexpr std::size_t kMaxRelayedBytes = kMaxMessageBytes - 4;
  // The bytes of a compact state (BikeState), as the game packs them.
  static constexpr std::size_t kPackedStateBytes = 24;
};

// A compact state: a state stream in a fixed layout of the game's own instead of tagged
// values (the racing bike's, multiplayer/BikeStateFormat.hpp). The room service carries
// these bytes without reading them; the game packs and reads them (see StatePacker.hpp).
using PackedState = std::array<std::uint8_t, WireLimits::kPackedStateBytes>;

// The longest a message of the kind may be: kMaxRelayedBytes for the requests the server
// relays (remote call, instantiate, state, bike state), kMaxMessageBytes for every other
// kind.

// Every kind of message: its name here, its number on the wire and its name in log lines.
// Clients send the kinds numbered from 1, the server the kinds numbered from 64. The
// enumeration, the log names and the check for kinds a receiver knows all come from these
// two lists; the layout of each kind is written once, in Messages.cpp.
#define STUNTLINE_NET_CLIENT_MESSAGES(X) \
  X(Hello, 1, "hello")                   \
  X(SetNick, 2, "set nick")              \
  X(JoinLobby, 3, "join lobby")          \
  X(CreateRoom, 4, "create room")        \
  X(JoinRandom, 5, "join random")        \
  X(JoinNamed, 6, "join named")          \
  X(LeaveRoom, 7, "leave room")          \
  X(SetProperties, 8, "set properties")  \
  X(RemoteCall, 9, "remote call")        \
  X(Instantiate, 10, "instantiate")      \
  X(Destroy, 11, "destroy")              \
  X(State, 12, "state")                  \
  X(ClockRequest, 13, "clock request")   \
  X(BikeState, 14, "bike state")

#define STUNTLINE_NET_SERVER_MESSAGES(X)         \
  X(Welcome, 64, "welcome")                      \
  X(LobbyJoined, 65, "lobby joined")             \
  X(RoomCreated, 66, "room created")             \
  X(RoomJoined, 67, "room joined")               \
  X(CreateFailed, 68, "create failed")           \
  X(JoinFailed, 69, "join failed")               \
  X(RandomJoinFailed, 70, "random join failed")  \
  X(PlayerEntered, 71, "player entered")         \
  X(PlayerLeft, 72, "player left")               \
  X(HostChanged, 73, "host changed")             \
  X(PropertiesChanged, 74, "properties changed") \
  X(RemoteCallRelay, 75, "remote call relay")    \
  X(Instantiated, 76, "instantiated")            \
  X(Destroyed, 77, "destroyed")                  \
  X(StateRelay, 78, "state relay")               \
  X(ClockReply, 79, "clock reply")               \
  X(Refused, 80, "refused")                      \
  X(NickChanged, 81, "nick changed")             \
  X(LeftRoom, 82, "left room")                   \
  X(BikeStateRelay, 83, "bike state relay")      \
  X(Redirect, 84, "redirect")

enum class MessageType : std::uint8_t {
#define STUNTLINE_NET_ENUMERATOR(type, number, logName) type = number,
  STUNTLINE_NET_CLIENT_MESSAGES(STUNTLINE_NET_ENUMERATOR)
      STUNTLINE_NET_SERVER_MESSAGES(STUNTLINE_NET_ENUMERATOR)
#undef STUNTLINE_NET_ENUMERATOR
};

// "set nick", "state relay"; "unknown" for a number no kind has.
const char* messageTypeName(MessageType type);
// The kind a wire number names; empty when no kind has that number.
std::optional<MessageType> messageTypeOf(std::uint8_t number);
// True for the kinds a client sends (the first list above).
bool isClientMessage(MessageType type);
std::size_t maxMessageBytes(MessageType type);

struct PlayerEntry {
  std::int32_t actor = 0;
  std::string nick;
  PropertyTable properties;
  bool operator==(const PlayerEntry&) const = default;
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
  std::string address;     // Redirect: where to connect
  std::uint16_t port = 0;  // Redirect
  std::array<float, 3> position{};
  std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
  double time = 0;
  double serverTime = 0;
  std::vector<NetValue> values;
  PackedState packed{};  // BikeState, BikeStateRelay
  PropertyTable properties;
  std::vector<PlayerEntry> players;
  bool operator==(const Message&) const = default;
};

std::vector<std::uint8_t> encode(const Message& m);

struct DecodeResult {
  std::optional<Message> message;
  std::string error;  // set when message is empty
};
DecodeResult decode(std::span<const std::uint8_t> bytes);

// The relay of a request as the server passes it on: `request` is the encoded RemoteCall,
// Instantiate or State of player `sender`, and `out` becomes the encoded RemoteCallRelay,
// Instantiated or StateRelay, the same bytes encode() gives for it. Spliced rather than
// built again, since the server relays every state stream.
void encodeRelay(MessageType relayType, std::int32_t sender, std::span<const std::uint8_t> request,
                 std::vector<std::uint8_t>& out);

// Bytes a property table takes on the wire (its `props` field).
std::size_t propertiesWireBytes(const PropertyTable& table);
// The most bytes one player's property table may take on the wire in a room of
// `maxPlayers`, so that the RoomJoined of a full room fits in one message even when every
// name in it is as long as names go.
std::size_t maxPlayerPropertyBytes(std::size_t maxPlayers);
// `s` cut to at most maxBytes bytes, never inside a UTF-8 sequence.
std::string clipText(std::string_view s, std::size_t maxBytes);

// Names shown to players and used as keys: valid UTF-8 of 1..32 characters with no
// control characters, no direction marks, embeddings, overrides or isolates (U+061C,
// U+200E, U+200F, U+202A..U+202E, U+2066..U+2069) and no zero-width characters (U+200B..
// U+200D, U+2060, U+FEFF). `allowEmpty` admits "" (a nick not chosen yet).
bool isPrintableName(std::string_view s, bool allowEmpty = false);
// The longest printable name in `s`: broken UTF-8 and the characters above dropped, cut
// after 32 characters.
std::string toPrintableName(std::string_view s);

}  // namespace stuntline::net
