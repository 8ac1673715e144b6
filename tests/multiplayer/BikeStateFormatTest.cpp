// The racing bike's compact state: the values its bike-state component streams pack into
// the 24 bytes a BikeState message carries, come back close (or exactly, where the layout
// keeps them), every form a reader may meet packs back to itself, and bytes that are no
// bike state are refused with what and where, by the game and by a room server on
// loopback that checks with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string_view>

#include "multiplayer/BikeStateFormat.hpp"
#include "platform/net/Messages.hpp"
#include "testing/HexBytes.hpp"
#include "testing/LoopbackServer.hpp"
#include "testing/RawClient.hpp"

namespace stuntline::race {
namespace {

using net::Message;
using net::MessageType;
using net::NetValue;
using stuntline::testing::hex;

const BikeStatePacker kPacker;

// A bike state message for `values`, packed as the game's service packs them.
Message bikeMessage(const std::vector<NetValue>& values, std::int32_t identity = 1001) {
  Message m;
  m.type = MessageType::BikeState;
  m.identity = identity;
  const auto packed = kPacker.pack(values);
  EXPECT_TRUE(packed) << "not of the bike's shape";
  if (packed) m.packed = *packed;
  return m;
}

// The values a receiving game reads from the message's bytes.
std::optional<std::vector<NetValue>> readBack(const std::vector<std::uint8_t>& bytes, std::string* why) {
  const auto d = net::decode(bytes);
  if (!d.message) {
    *why = d.error;
    return std::nullopt;
  }
  return kPacker.unpack(d.message->packed, why);
}

TEST(BikeStateFormat, OnlyValuesOfTheBikesShapeArePacked) {
  std::vector<NetValue> bike(6, false);
  for (int i = 0; i < 12; ++i) bike.emplace_back(0.f);
  EXPECT_TRUE(kPacker.pack(bike));
  auto doubled = bike;
  doubled[6] = 0.0;
  auto short17 = bike;
  short17.pop_back();
  auto intInput = bike;
  intInput[0] = std::int32_t{1};
  for (const auto& other : {doubled, short17, intInput, std::vector<NetValue>{true, 0.5f}})
    EXPECT_FALSE(kPacker.pack(other));
}

TEST(BikeStateFormat, TheBytesAreTheOnesTheDocumentLaysOut) {
  // Accelerate and flip held, the identity rotation, values the layout keeps exactly.
  // Inputs e1: bits 0 and 5 held, top bits 3 = w is the largest component. Motion,
  // little-endian bits: x, y, z at 511 (zero), velocity 2046, 1023, 0, tilt 0. Then 125
  // tenths of a metre to the finish.
  const std::vector<NetValue> values = {true, false, false, false, false, true, 1.f,    -2.f, 0.5f,
                                        0.f,  0.f,   0.f,   1.f,   100.f, 0.f,  -100.f, -4.f, 12.5f};
  Message bike = bikeMessage(values);
  const auto bytes = hex("03 0e  e9030000  e1  0000803f 000000c0 0000003f  fffdf79fffff070000  7d00");
  EXPECT_EQ(net::encode(bike), bytes);
  std::string why;
  const auto back = readBack(bytes, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, values);
  Message relayed = bike;
  relayed.type = MessageType::BikeStateRelay;
  relayed.actor = 2;
  EXPECT_EQ(net::encode(relayed),
            hex("03 53  02000000  e9030000  e1  0000803f 000000c0 0000003f  fffdf79fffff070000  7d00"));
}

TEST(BikeStateFormat, ABikeStateFitsFourKilobytesASecondAndKeepsItsValuesClose) {
  // One state alone in its datagram, once a frame of a race (40 a second): IPv4 20, UDP 8,
  // ENet's datagram header 2 and its unreliable command header 8 bytes around the message.
  std::vector<NetValue> values = {true, true, true, true, true, true, 1e6f, -3.f, 0.25f,
                                  0.f,  0.f,  0.f,  1.f,  0.f,  0.f,  0.f,  0.f,  -1.f};
  const Message m = bikeMessage(values, 2147482001);
  EXPECT_EQ(net::encode(m).size(), 30u);
  EXPECT_LE(40 * (net::encode(m).size() + 20 + 8 + 2 + 8), 4000u);

  struct Case {
    std::array<float, 4> rotation;  // x, y, z, w; need not be of unit length
    std::array<float, 3> velocity;
    float tilt;
    float toFinish;
    std::array<float, 3> velocityBack;  // what a receiver reads: clamped at ±100
    float tiltBack;
    float toFinishBack;  // in tenths of a metre up to 6553.4 m; -1 is "not measured"
  };
  const std::vector<Case> cases = {
      {{0.f, 0.f, 0.3826834f, 0.9238795f},
       {12.34f, -0.5f, 0.f},
       1.f,
       312.34f,
       {12.34f, -0.5f, 0.f},
       1.f,
       312.3f},
      {{0.5f, -0.5f, 0.5f, -0.5f}, {-99.9f, 99.9f, 3.f}, -2.5f, 0.f, {-99.9f, 99.9f, 3.f}, -2.5f, 0.f},
      {{-0.7f, 0.1f, 0.7f, 0.1f}, {250.f, -250.f, 0.f}, 9.f, 1e5f, {100.f, -100.f, 0.f}, 4.f, 6553.4f},
      {{0.f, 2.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, -9.f, -1.f, {0.f, 0.f, 0.f}, -4.f, -1.f},  // |q| = 2
      {{0.f, 0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 0.f, -7.f, {0.f, 0.f, 0.f}, 0.f, -1.f},    // no rotation:
                                                                                         // identity
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation[0]);
    values.resize(6);
    for (float v : {1e6f, -3.f, 0.25f}) values.emplace_back(v);
    for (float v : c.rotation) values.emplace_back(v);
    for (float v : c.velocity) values.emplace_back(v);
    values.emplace_back(c.tilt);
    values.emplace_back(c.toFinish);
    std::string why;
    const auto back = readBack(net::encode(bikeMessage(values)), &why);
    ASSERT_TRUE(back) << why;
    const auto& v = *back;
    ASSERT_EQ(v.size(), 18u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(std::get<bool>(v[i]), true);
    EXPECT_EQ(std::get<float>(v[6]), 1e6f);
    EXPECT_EQ(std::get<float>(v[8]), 0.25f);
    // The same rotation (q or -q), each component within half a step of 1/511 of ±1/√2.
    float n = 0, dot = 0;
    for (float q : c.rotation) n += q * q;
    n = std::sqrt(n);
    const std::array<float, 4> want = n > 0 ? std::array<float, 4>{c.rotation[0] / n, c.rotation[1] / n,
                                                                   c.rotation[2] / n, c.rotation[3] / n}
                                            : std::array<float, 4>{0, 0, 0, 1};
    for (std::size_t i = 0; i < 4; ++i) dot += want[i] * std::get<float>(v[9 + i]);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(std::get<float>(v[9 + i]), (dot < 0 ? -1 : 1) * want[i], 0.002f) << i;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(std::get<float>(v[13 + i]), c.velocityBack[i], 0.05f) << i;
    EXPECT_NEAR(std::get<float>(v[16]), c.tiltBack, 0.008f);
    EXPECT_NEAR(std::get<float>(v[17]), c.toFinishBack, 0.05f);
  }
}

TEST(BikeStateFormat, EveryDistanceToTheFinishReadsBackAsItselfAndNoneUnknownIsTakenForOne) {
  // Every code a reader may meet packs back to itself (the reader refuses one that does
  // not), and "not measured" stays apart from every distance.
  std::vector<NetValue> values(6, false);
  for (float v : {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f}) values.emplace_back(v);
  const Message m = bikeMessage(values);
  for (std::uint32_t code = 0; code <= 0xffff; ++code) {
    auto bytes = net::encode(m);
    bytes[bytes.size() - 2] = static_cast<std::uint8_t>(code & 0xff);
    bytes[bytes.size() - 1] = static_cast<std::uint8_t>(code >> 8);
    std::string why;
    const auto back = readBack(bytes, &why);
    ASSERT_TRUE(back) << code << ": " << why;
    const float d = std::get<float>((*back)[17]);
    if (code == 0xffff)
      EXPECT_EQ(d, BikeStateLayout::kNotMeasured);
    else
      ASSERT_NEAR(d, static_cast<float>(code) / 10, 0.001f) << code;
    ASSERT_EQ(net::encode(bikeMessage(*back)), bytes) << code;
  }
}

TEST(BikeStateFormat, EveryRotationABikeSendsReadsBackAsItself) {
  // Random rotations, near-ties between the two largest components among them: each one
  // written is read back (the reader refuses a form that does not pack to itself) and
  // turns the same way within a few steps.
  std::mt19937 random(7);
  std::normal_distribution<float> normal;
  for (int n = 0; n < 20000; ++n) {
    std::array<float, 4> q{normal(random), normal(random), normal(random), normal(random)};
    if (n % 4 == 0) q[2] = -q[0];  // |z| = |x|
    std::vector<NetValue> values(6, false);
    for (float v : {0.f, 0.f, 0.f}) values.emplace_back(v);
    for (float v : q) values.emplace_back(v);
    for (float v : {0.f, 0.f, 0.f, 0.f, 0.f}) values.emplace_back(v);
    const auto bytes = net::encode(bikeMessage(values));
    std::string why;
    const auto back = readBack(bytes, &why);
    ASSERT_TRUE(back) << n << ": " << why;
    EXPECT_EQ(net::encode(bikeMessage(*back)), bytes);
    float norm = 0, dot = 0;
    for (float c : q) norm += c * c;
    for (std::size_t i = 0; i < 4; ++i) dot += q[i] / std::sqrt(norm) * std::get<float>((*back)[9 + i]);
    EXPECT_GT(std::fabs(dot), 0.99999f) << n;
  }
}

TEST(BikeStateFormat, BytesThatAreNoBikeStateAreRefusedWithWhatAndWhere) {
  // The 24 bytes after the identity, as a peer may send them.
  const struct {
    const char* what;
    const char* bytes;
    const char* errorPart;
  } cases[] = {
      {"bike motion past its codes", "c0  00000000 00000000 00000000  ffffffffffffffffff  ffff",
       "rotation code 1023"},
      {"bike rotation not the smaller three of a unit rotation",  // found by the decoder fuzzer
       "00  020e5630 602a0035 6000c22a  600300bf10215213ff  ffff", "not the three smaller components"},
      {"bike position not finite", "c0  0000c07f 00000000 00000000  000000000000000000  0000",
       "position at byte 1"},
      {"bike position past 1e7", "00  00000000 00000000 c0d8274b  000000000000000000  0000",
       "position at byte 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto body = hex(c.bytes);
    ASSERT_EQ(body.size(), net::WireLimits::kPackedStateBytes);
    net::PackedState packed{};
    std::copy(body.begin(), body.end(), packed.begin());
    std::string why;
    EXPECT_FALSE(kPacker.unpack(packed, &why));
    EXPECT_NE(why.find(c.errorPart), std::string::npos) << why;
    // The room server asks the same of every bike state before it relays one.
    const auto check = net::packedStateCheck(std::make_shared<BikeStatePacker>());
    const auto refusal = check(packed);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, why);
  }
}

TEST(BikeStateFormat, ARoomServerThatChecksWithTheGameRelaysGoodStatesAndStrikesBrokenOnes) {
  using net::testing::make;
  using net::testing::pumpUntil;
  using net::testing::RawClient;
  net::ServerOptions o;
  o.checkPackedState = net::packedStateCheck(std::make_shared<BikeStatePacker>());
  const auto server = net::testing::startLoopbackServer(o);
  ASSERT_TRUE(server);
  RawClient a(server->port()), b(server->port());
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a.connected && b.connected; }));
  a.send(make(MessageType::Hello, [](Message& m) { m.name = "a"; }));
  a.send(make(MessageType::CreateRoom, [](Message& m) {
    m.name = "r";
    m.maxPlayers = 4;
  }));
  ASSERT_TRUE(pumpUntil({&a}, [&] { return a.first(MessageType::RoomJoined); }));
  b.send(make(MessageType::Hello, [](Message& m) { m.name = "b"; }));
  b.send(make(MessageType::JoinNamed, [](Message& m) { m.name = "r"; }));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.first(MessageType::RoomJoined); }));
  a.send(make(MessageType::Instantiate, [](Message& m) {
    m.name = "Bike";
    m.identity = 1001;
    m.count = 1;
  }));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.first(MessageType::Instantiated); }));

  std::vector<NetValue> values(6, true);
  for (float v : {5.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 10.f, 0.f, 0.f, 0.5f, 120.f}) values.emplace_back(v);
  Message broken = bikeMessage(values);
  broken.packed[3] = 0xc0, broken.packed[4] = 0x7f;  // the position's x, 0x7fc00000: not a number
  a.send(broken);
  // Reliable and ordered, so it is handled after the broken one.
  a.send(make(MessageType::ClockRequest, [](Message& m) { m.time = 1; }));
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a.first(MessageType::ClockReply); }));
  EXPECT_EQ(server->stats().malformed, 1u);
  EXPECT_EQ(b.count(MessageType::BikeStateRelay), 0u);

  const Message good = bikeMessage(values);
  a.send(good);
  ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return b.first(MessageType::BikeStateRelay); }));
  EXPECT_EQ(b.first(MessageType::BikeStateRelay)->packed, good.packed);
  EXPECT_EQ(b.first(MessageType::BikeStateRelay)->actor, a.first(MessageType::RoomJoined)->actor);
  EXPECT_EQ(server->stats().malformed, 1u);
}

}  // namespace
}  // namespace stuntline::race
