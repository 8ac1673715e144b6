// The wire format: every message kind survives a round trip, and every kind of broken
// input (short, long, unknown, wrong version, bad names, bad values) is refused with a
// message instead of a crash or a half-read message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string_view>

#include "platform/net/Messages.hpp"
#include "testing/HexBytes.hpp"

namespace stuntline::net {
namespace {

// Builds a message for each kind the round-trip test walks, setting only the fields that kind uses
// and leaving the others at their defaults. A kind that isn't added here gets no prefix or
// trailing-byte check, so a new one needs an entry.
std::vector<Message> samples() {
  std::vector<Message> out;
  auto add = [&](MessageType t, auto fill) {
    Message m;
    m.type = t;
    fill(m);
    out.push_back(std::move(m));
  };
  auto none = [](Message&) {};
  add(MessageType::Hello, [](Message& m) { m.name = "Rider Jürgen"; });
  // An empty nick has to pass the decoder, unlike an empty name given to isPrintableName without
  // its second argument.
  add(MessageType::SetNick, [](Message& m) { m.name = ""; });
  add(MessageType::JoinLobby, none);
  add(MessageType::CreateRoom, [](Message& m) {
    m.name = "room";
    m.maxPlayers = 4;
    m.visible = false;
  });
  add(MessageType::JoinRandom, none);
  add(MessageType::JoinNamed, [](Message& m) { m.name = "room"; });
  add(MessageType::LeaveRoom, none);
  add(MessageType::SetProperties, [](Message& m) {
    m.actor = 2;
    m.properties = {{"spawn", std::int32_t{1}}, {"car", std::int32_t{-3}}, {"name", std::string("x")}};
  });
  add(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1001;
    m.name = "trackLength";
    // One value of each of the five types, so every value encoding is cut at every length by the
    // prefix loop.
    m.values = {std::int32_t{-7}, 1.5f, 2.25, true, std::string("text")};
  });
  add(MessageType::Instantiate, [](Message& m) {
    m.name = "Dirt Bike 2 1";
    m.identity = 2001;
    m.count = 3;
    m.position = {1, -2, 3.5f};
    m.rotation = {0, 0, 0.7071f, 0.7071f};
  });
  add(MessageType::Destroy, [](Message& m) { m.identity = 2001; });
  add(MessageType::State, [](Message& m) {
    m.identity = 5;
    m.values = {false, 0.5f};
  });
  add(MessageType::ClockRequest, [](Message& m) { m.time = 12345.678; });
  add(MessageType::BikeState, [](Message& m) {
    m.identity = 1001;
    // The bytes run 1, 8, 15 and so on up to 7 * 23 + 1 = 162. They are all different, so a lost
    // or moved byte on one side changes the re-encoded message.
    for (std::size_t i = 0; i < m.packed.size(); ++i) m.packed[i] = static_cast<std::uint8_t>(7 * i + 1);
  });
  add(MessageType::Welcome, [](Message& m) { m.time = 3.5; });
  add(MessageType::LobbyJoined, none);
  add(MessageType::RoomCreated, [](Message& m) { m.name = "room"; });
  add(MessageType::RoomJoined, [](Message& m) {
    m.name = "room";
    m.maxPlayers = 4;
    m.actor = 2;
    m.host = 1;
    // The second player has no name and no properties, which covers the zero-length forms inside a
    // list.
    m.players = {{1, "a", {{"spawn", std::int32_t{0}}}}, {2, "", {}}};
  });
  add(MessageType::CreateFailed, [](Message& m) { m.reason = "taken"; });
  add(MessageType::JoinFailed, [](Message& m) { m.reason = "full"; });
  add(MessageType::RandomJoinFailed, none);
  add(MessageType::PlayerEntered, [](Message& m) {
    m.actor = 3;
    m.name = "c";
  });
  add(MessageType::PlayerLeft, [](Message& m) { m.actor = 3; });
  add(MessageType::HostChanged, [](Message& m) { m.actor = 2; });
  add(MessageType::PropertiesChanged, [](Message& m) {
    m.actor = 2;
    m.properties = {{"car", std::int32_t{1}}};
  });
  add(MessageType::RemoteCallRelay, [](Message& m) {
    m.actor = 1;
    m.identity = 7;
    m.name = "LoadRace";
    m.values = {std::int32_t{2}};
  });
  add(MessageType::Instantiated, [](Message& m) {
    m.actor = 1;
    m.name = "Bike";
    m.identity = 1001;
    m.count = 1;
  });
  add(MessageType::Destroyed, [](Message& m) { m.identity = 1001; });
  add(MessageType::StateRelay, [](Message& m) {
    m.actor = 1;
    m.identity = 1001;
    m.values = {1.f, 2.f};
  });
  add(MessageType::ClockReply, [](Message& m) {
    m.time = 1;
    m.serverTime = 2;
  });
  add(MessageType::Refused, [](Message& m) {
    m.refusedType = 12;
    m.reason = "not yours";
  });
  add(MessageType::NickChanged, [](Message& m) {
    m.actor = 1;
    m.name = "b";
  });
  add(MessageType::LeftRoom, none);
  add(MessageType::Redirect, [](Message& m) {
    m.address = "10.0.0.7";
    m.port = 7351;
  });
  add(MessageType::BikeStateRelay, [](Message& m) {
    m.actor = 2;
    m.identity = 2001;
    m.packed.fill(0xff);
  });
  return out;
}

// Works on bytes: encode, decode, encode again and compare. It then cuts the message at every
// length and also lengthens it by one byte, so a decoder passes only if it uses up exactly the
// bytes that were written.
TEST(WireFormat, EveryKindRoundTripsAndEveryShorterPrefixIsRefused) {
  for (const Message& m : samples()) {
    SCOPED_TRACE(messageTypeName(m.type));
    const auto bytes = encode(m);
    EXPECT_EQ(bytes[0], kWireVersion);
    const auto back = decode(bytes);
    // ASSERT leaves the test here, because the next check dereferences the optional message.
    ASSERT_TRUE(back.message) << back.error;
    // Encoding what was decoded gives the same bytes: every field came back.
    EXPECT_EQ(encode(*back.message), bytes);
    // Starts at 0, so the empty input is tried, and stops one byte short of the whole message.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const auto cut = decode(std::span(bytes.data(), n));
      EXPECT_FALSE(cut.message) << "a " << n << "-byte prefix decoded";
      EXPECT_FALSE(cut.error.empty());
    }
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_NE(decode(longer).error.find("trail"), std::string::npos);
  }
}

// Bytes written out by hand from the layouts in docs/net-wire-format.md, one group per
// field; "e9 03 00 00" is identity 1001, f32 1.0 is "00 00 80 3f" and f64 1.5 is
// "00 00 00 00 00 00 f8 3f", all little-endian.
using stuntline::testing::hex;

// Pairs a message with its expected bytes as hex text. The message carries its own type, and the
// spaces in the text only mark off fields.
struct GoldenCase {
  const char* what;
  Message message;
  const char* bytes;
};

// Takes the message by value, so one filled body can serve several kinds without the cases
// changing each other.
Message withType(MessageType type, Message m) {
  m.type = type;
  return m;
}

// Each relay is a copy of its request with the actor added, which the splice test relies on. Since
// decoded messages are compared whole, set only fields the kind carries: a value that never
// reaches the wire would come back as its default and fail the comparison.
std::vector<GoldenCase> goldenCases() {
  Message call;  // the request and its relay
  call.identity = 1001;
  call.name = "go";
  // A value is a tag byte and then its data: -2 becomes 01 fe ff ff ff and 1.5f becomes 02 00 00
  // c0 3f, after a count byte of 02.
  call.values = {std::int32_t{-2}, 1.5f};
  Message relayedCall = call;
  relayedCall.actor = 2;
  Message state;
  state.identity = 1001;
  state.values = {true, 0.25f};
  Message relayedState = state;
  relayedState.actor = 3;
  Message created;
  created.actor = 1;
  created.name = "Bike";
  created.identity = 1001;
  created.count = 1;
  // The rotation is left alone on purpose for the expected bytes: its default goes out as three
  // zero floats and a final 1.0.
  created.position = {1, -2, 0.5f};
  Message props;
  props.actor = 2;
  props.properties = {{"car", std::int32_t{1}}};
  Message joined;
  joined.name = "r";
  joined.maxPlayers = 4;
  // Only this flag is cleared, so the two flag bytes after the player limit read 01 00 and
  // swapping them would show.
  joined.open = false;
  joined.actor = 2;
  joined.host = 1;
  joined.players = {{1, "a", {}}, {2, "", {{"k", false}}}};
  Message room;
  room.name = "room";
  room.maxPlayers = 4;
  room.open = false;
  Message clock;
  clock.time = 1.5;
  clock.serverTime = 2;
  Message refused;
  refused.refusedType = 12;
  refused.reason = "no";
  Message redirect;
  redirect.address = "h";
  // 7351 is 0x1cb7, so the low byte goes first as b7 1c.
  redirect.port = 7351;
  Message bike;  // a compact state: 24 bytes the game packs (its own tests hold what they mean)
  bike.identity = 1001;
  // The groups are 1 + 12 + 9 + 2 = 24 bytes. The copy below checks no bounds, so this text must
  // never hold more bytes than the packed array.
  const auto packed = hex("e1  0000803f 000000c0 0000003f  fffdf79fffff070000  7d00");
  std::copy(packed.begin(), packed.end(), bike.packed.begin());
  Message relayedBike = bike;
  relayedBike.actor = 2;
  // clang-format off
  return {
      {"create room (request)", withType(MessageType::CreateRoom, room),
       "03 04  0400 726f6f6d  04  01  00"},
      {"remote call (request)", withType(MessageType::RemoteCall, call),
       "03 09  e9030000  0200 676f  02 01feffffff 020000c03f"},
      {"remote call relay", withType(MessageType::RemoteCallRelay, relayedCall),
       "03 4b  02000000  e9030000  0200 676f  02 01feffffff 020000c03f"},
      {"state (stream)", withType(MessageType::State, state),
       "03 0c  e9030000  02 0401 020000803e"},
      {"state relay (stream)", withType(MessageType::StateRelay, relayedState),
       "03 4e  03000000  e9030000  02 0401 020000803e"},
      {"instantiated (relay)", withType(MessageType::Instantiated, created),
       "03 4c  01000000  0400 42696b65  e9030000  01  0000803f 000000c0 0000003f  00000000 00000000 00000000 0000803f"},
      {"properties changed (event)", withType(MessageType::PropertiesChanged, props),
       "03 4a  02000000  01 0300 636172 0101000000"},
      {"room joined (event)", withType(MessageType::RoomJoined, joined),
       "03 43  0100 72  04  01  00  02000000  01000000  02  01000000 0100 61 00  02000000 0000 01 0100 6b 0400"},
      {"clock reply", withType(MessageType::ClockReply, clock),
       "03 4f  000000000000f83f  0000000000000040"},
      {"refused", withType(MessageType::Refused, refused),
       "03 50  0c  0200 6e6f"},
      {"redirect", withType(MessageType::Redirect, redirect),
       "03 54  0100 68  b71c"},
      // The compact state travels as it is, after the identity.
      {"bike state (stream)", withType(MessageType::BikeState, bike),
       "03 0e  e9030000  e1  0000803f 000000c0 0000003f  fffdf79fffff070000  7d00"},
      {"bike state relay (stream)", withType(MessageType::BikeStateRelay, relayedBike),
       "03 53  02000000  e9030000  e1  0000803f 000000c0 0000003f  fffdf79fffff070000  7d00"},
  };
  // clang-format on
}

// Checks each direction against fixed bytes. A round trip alone would miss an encoder and a
// decoder that share the same wrong layout.
TEST(WireFormat, MessagesCarryTheBytesTheDocumentLaysOut) {
  for (const auto& c : goldenCases()) {
    SCOPED_TRACE(c.what);
    const auto bytes = hex(c.bytes);
    EXPECT_EQ(encode(c.message), bytes);
    const auto back = decode(bytes);
    ASSERT_TRUE(back.message) << back.error;
    EXPECT_TRUE(*back.message == c.message);
  }
}

// The relay keeps the version, changes the type byte, inserts the actor as four bytes and then
// repeats the request from its third byte on. For example 03 0c e9030000 ... with actor 3 becomes
// 03 4e 03000000 e9030000 .... The actors passed here must match those set in goldenCases.
TEST(WireFormat, ARelayIsTheSendersActorSplicedInFrontOfTheRequestBody) {
  const auto cases = goldenCases();
  auto bytesOf = [&](MessageType t) {
    // The result of the search is dereferenced unchecked, so every type asked for must have a
    // golden case.
    return hex(std::find_if(cases.begin(), cases.end(), [&](const GoldenCase& c) {
                 return c.message.type == t;
               })->bytes);
  };
  // The same buffer serves all three calls, and its size must go from 100 to 25, then 18, then up
  // to 34 bytes.
  std::vector<std::uint8_t> out(100, 0xee);  // a used buffer: the splice replaces what it held
  encodeRelay(MessageType::RemoteCallRelay, 2, bytesOf(MessageType::RemoteCall), out);
  EXPECT_EQ(out, bytesOf(MessageType::RemoteCallRelay));
  encodeRelay(MessageType::StateRelay, 3, bytesOf(MessageType::State), out);
  EXPECT_EQ(out, bytesOf(MessageType::StateRelay));
  encodeRelay(MessageType::BikeStateRelay, 2, bytesOf(MessageType::BikeState), out);
  EXPECT_EQ(out, bytesOf(MessageType::BikeStateRelay));
}

TEST(WireFormat, ABikeStateIsThirtyBytesOfWhichTheGamesOwnAreCarriedUnread) {
  // Any 24 bytes travel: what they mean, and which of them a game refuses, is the game's.
  Message m;
  m.type = MessageType::BikeState;
  // Close to the int32 maximum of 2147483647, yet it takes the same four bytes as a small
  // identity: 2 for version and type, 4 for this and 24 packed make 30.
  m.identity = 2147482001;
  // Read as floats, bytes of 0xff would be NaN, which a decoder that looked inside could refuse as
  // it does for a position.
  for (std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{0x7f}, std::uint8_t{0xff}}) {
    m.packed.fill(fill);
    const auto bytes = encode(m);
    EXPECT_EQ(bytes.size(), 30u);
    const auto back = decode(bytes);
    ASSERT_TRUE(back.message) << back.error;
    EXPECT_EQ(back.message->packed, m.packed);
    EXPECT_TRUE(back.message->values.empty());
  }
}

// Sends the number one in five types. A float that came back as a double would still equal 1, so
// the test compares the variant index, which runs in the order of this list: int32, float, double,
// bool, string.
TEST(WireFormat, ValuesKeepTheirExactTypes) {
  Message m;
  m.type = MessageType::RemoteCall;
  m.identity = 1;
  m.name = "f";
  m.values = {std::int32_t{1}, 1.f, 1.0, true, std::string("1")};
  const auto back = decode(encode(m));
  ASSERT_TRUE(back.message);
  ASSERT_EQ(back.message->values.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(back.message->values[i].index(), i);
}

// The error only has to contain errorPart, so the rest of its wording may change freely.
struct BadCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  const char* errorPart;
};

TEST(WireFormat, BrokenMessagesAreRefusedWithWhatAndWhere) {
  // Builds a remote call with identity 1001 and a single int32 value of 1. With the default tag
  // and a printable name it is well formed, so the argument passed in is the only fault. The name
  // length fills just the low byte of its field, so names must stay under 256 bytes.
  auto call = [](std::string name, std::uint8_t tag = 1) {
    // Built byte by byte: GCC 12 misreads range inserts into a small vector as out of bounds.
    std::vector<std::uint8_t> b;
    // 14 is the 8 bytes before the name plus the 6 after it: a count, a tag and four bytes of
    // value.
    b.reserve(14 + name.size());
    for (std::uint8_t v :
         {kWireVersion, std::uint8_t{9}, std::uint8_t{0xe9}, std::uint8_t{0x03}, std::uint8_t{0},
          std::uint8_t{0}, static_cast<std::uint8_t>(name.size()), std::uint8_t{0}})
      b.push_back(v);
    for (char ch : name) b.push_back(static_cast<std::uint8_t>(ch));
    for (std::uint8_t v :
         {std::uint8_t{1}, tag, std::uint8_t{1}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
      b.push_back(v);
    return b;
  };
  // Several cases also fix the order of checks. The count of 200 values has nothing after it, yet
  // must be reported as over the limit and not as truncated. The identity count of 0 likewise
  // comes before the missing position. The oversized input is filled with 1, which is a wrong
  // version too, so its length has to be tested first.
  const std::vector<BadCase> cases = {
      {"empty", {}, "truncated"},
      {"wrong version", {9, 3}, "wire version 9"},
      {"unknown type", {kWireVersion, 200}, "unknown message type 200"},
      {"unknown type between ranges", {kWireVersion, 30}, "unknown message type 30"},
      {"bad bool", {kWireVersion, 4, 1, 0, 'r', 4, 2, 1}, "bad bool"},
      {"too many players", {kWireVersion, 4, 1, 0, 'r', 99, 1, 1}, "max players"},
      {"control character in a name", call("a\nb"), "not a printable name"},
      {"33 characters", call(std::string(33, 'x')), "not a printable name"},
      {"broken UTF-8", call("\xc3"), "not a printable name"},
      {"overlong UTF-8", call("\xc0\xaf"), "not a printable name"},
      {"unknown value tag", call("f", 9), "unknown value tag"},
      {"string past its end", {kWireVersion, 6, 50, 0, 'a'}, "truncated"},
      {"too many values", {kWireVersion, 12, 1, 0, 0, 0, 200}, "over the limit"},
      {"identity count 0", {kWireVersion, 10, 1, 0, 'B', 1, 0, 0, 0, 0}, "identity count"},
      {"oversized", std::vector<std::uint8_t>(WireLimits::kMaxMessageBytes + 1, 1), "over the limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = decode(c.bytes);
    EXPECT_FALSE(r.message);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  }
  // A NaN position is refused too.
  Message m;
  // Everything but the position is valid here, so the error can only come from the NaN. The
  // encoder has to write it out as given for the decoder to see it.
  m.type = MessageType::Instantiate;
  m.name = "Bike";
  m.identity = 1001;
  m.count = 1;
  m.position = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
  EXPECT_NE(decode(encode(m)).error.find("position"), std::string::npos);
}

TEST(WireFormat, GarbageNeverCrashesTheDecoder) {
  // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 64);
  for (int i = 0; i < 20000; ++i) {
    std::vector<std::uint8_t> b(static_cast<std::size_t>(length(random)));
    for (auto& x : b) x = static_cast<std::uint8_t>(byte(random));
    // Random first bytes match the version about once in 256 tries. Forcing it on every second
    // input gets those past the version check and into the type and field parsing.
    if (!b.empty() && i % 2 == 0) b[0] = kWireVersion;
    const auto r = decode(b);
    // Random bytes may happen to form a valid message, so success is allowed; a refusal without a
    // reason is not.
    EXPECT_TRUE(r.message || !r.error.empty());
  }
}

TEST(WireFormat, PrintableNames) {
  EXPECT_TRUE(isPrintableName("Guest1234"));
  EXPECT_TRUE(isPrintableName(std::string(32, 'x')));
  EXPECT_TRUE(isPrintableName("\xc3\xa9t\xc3\xa9"));  // été
  EXPECT_FALSE(isPrintableName(""));
  // The second argument lets an empty name through.
  EXPECT_TRUE(isPrintableName("", true));
  EXPECT_FALSE(isPrintableName("tab\there"));
  EXPECT_FALSE(isPrintableName("\x7f"));
  // The tab and the stray 0xff byte are dropped and the leading spaces stay. The cut to 32
  // characters comes after that: 4 kept characters and 28 of the 40 c's.
  EXPECT_EQ(toPrintableName("  a\tb\xff" + std::string(40, 'c')), "  ab" + std::string(28, 'c'));
}

// A code point as UTF-8.
std::string utf8(std::uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xc0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    // U+202E gives e2 80 ae. This branch is right only up to U+FFFF, as there is no four-byte
    // form, so the table below must stay under that.
    s += static_cast<char>(0xe0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (cp & 0x3f));
  }
  return s;
}

TEST(WireFormat, NamesHoldNoDirectionControlsOrZeroWidthCharacters) {
  // The printable entries sit right beside refused ones, such as 0x202f after 0x202e, so a range
  // that is one too wide fails as surely as one that is too narrow.
  const struct {
    std::uint32_t cp;
    bool printable;
  } cases[] = {
      // Direction marks, embeddings, overrides and isolates.
      {0x061c, false},
      {0x200e, false},
      {0x200f, false},
      {0x202a, false},
      {0x202b, false},
      {0x202c, false},
      {0x202d, false},
      {0x202e, false},
      {0x2066, false},
      {0x2067, false},
      {0x2068, false},
      {0x2069, false},
      // Zero-width space, non-joiner, joiner, word joiner, byte order mark.
      {0x200b, false},
      {0x200c, false},
      {0x200d, false},
      {0x2060, false},
      {0xfeff, false},
      // Their neighbours draw something and stay.
      {0x061b, true},
      {0x200a, true},
      {0x2010, true},
      {0x202f, true},
      {0x2070, true},
      {0xfefe, true},
  };
  for (const auto& c : cases) {
    const std::string ch = utf8(c.cp);
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << c.cp);
    // Tries the character at the start, in the middle and at the end. Taking it out leaves "Ann"
    // each time, which is why one expected result serves all three.
    for (const std::string& name : {ch + "Ann", "An" + ch + "n", "Ann" + ch}) {
      EXPECT_EQ(isPrintableName(name), c.printable);
      EXPECT_EQ(toPrintableName(name), c.printable ? name : "Ann");
    }
    // Permission to be empty must not extend to a name that merely looks empty because its one
    // character is invisible.
    EXPECT_EQ(isPrintableName(ch, true), c.printable);
    // The server's decoder refuses such a nick, in a hello as in a change of name.
    for (MessageType t : {MessageType::Hello, MessageType::SetNick}) {
      Message m;
      m.type = t;
      m.name = "Ann" + ch;
      const auto d = decode(encode(m));
      EXPECT_EQ(d.message.has_value(), c.printable) << messageTypeName(t);
      if (!c.printable) {
        // The error has to name the field, so that the refusal is known to come from the nick and
        // not from some other check.
        EXPECT_NE(d.error.find("nick name"), std::string::npos) << d.error;
      }
    }
  }
}

}  // namespace
}  // namespace stuntline::net
