// The room server's checks, driven by bare clients over real ENet sockets on loopback:
// who may act in a room, on which identity and on whose properties, and what happens to
// broken, oversized and unknown messages and to the peer that keeps sending them.
#include <gtest/gtest.h>

#include "testing/RawClient.hpp"
#include "platform/net/EmbeddedServer.hpp"

namespace stuntline::net {
namespace {

using testing::make;
using testing::pumpUntil;
using testing::RawClient;

class RoomServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;  // a free port, so tests running side by side never meet
    o.malformedLimit = 5;
    std::string error;
    server = EmbeddedServer::start(o, &error);
    ASSERT_TRUE(server) << error;
  }
  // A greeted client that is in room "r" (created by the first one).
  std::unique_ptr<RawClient> join(const std::string& nick) {
    auto c = std::make_unique<RawClient>(server->port());
    EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->connected; }));
    c->send(make(MessageType::Hello, [&](Message& m) { m.name = nick; }));
    EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->first(MessageType::Welcome); }));
    if (!roomMade) {
      c->send(make(MessageType::CreateRoom, [](Message& m) {
        m.name = "r";
        m.maxPlayers = 4;
      }));
      roomMade = true;
    } else {
      c->send(make(MessageType::JoinNamed, [](Message& m) { m.name = "r"; }));
    }
    EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->first(MessageType::RoomJoined); }));
    return c;
  }
  std::unique_ptr<EmbeddedServer> server;
  bool roomMade = false;
};

TEST_F(RoomServerTest, NonOwnersCannotStreamDestroyOrSetAnotherPlayersProperties) {
  auto a = join("a");  // actor 1, host
  auto b = join("b");  // actor 2
  a->send(make(MessageType::Instantiate, [](Message& m) {
    m.name = "Bike";
    m.identity = 1001;
    m.count = 1;
  }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->first(MessageType::Instantiated); }));

  const auto refusedBefore = server->stats().refused;
  b->send(make(MessageType::State, [](Message& m) {
    m.identity = 1001;
    m.values = {1.f};
  }));
  b->send(make(MessageType::State, [](Message& m) {
    m.identity = 5;
    m.values = {1.f};
  }));  // scene: host only
  b->send(make(MessageType::Destroy, [](Message& m) { m.identity = 1001; }));
  b->send(make(MessageType::SetProperties, [](Message& m) {
    m.actor = 1;
    m.properties = {{"car", std::int32_t{3}}};
  }));
  b->send(make(MessageType::Instantiate, [](Message& m) {
    m.name = "Bike";
    m.identity = 1002;
    m.count = 1;
  }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->count(MessageType::Refused) == 5; }));
  EXPECT_EQ(server->stats().refused - refusedBefore, 5u);
  for (auto t : {MessageType::StateRelay, MessageType::Destroyed, MessageType::PropertiesChanged})
    EXPECT_EQ(a->count(t), 0u) << messageTypeName(t);

  // The owner and the host may; the host may set another player's properties.
  a->send(make(MessageType::State, [](Message& m) {
    m.identity = 1001;
    m.values = {2.f};
  }));
  a->send(make(MessageType::SetProperties, [](Message& m) {
    m.actor = 2;
    m.properties = {{"spawn", std::int32_t{1}}};
  }));
  a->send(make(MessageType::Destroy, [](Message& m) { m.identity = 1001; }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] {
    return b->first(MessageType::StateRelay) && b->first(MessageType::PropertiesChanged) &&
           b->first(MessageType::Destroyed);
  }));
  EXPECT_EQ(b->first(MessageType::PropertiesChanged)->actor, 2);
}

TEST_F(RoomServerTest, OutsidersCannotActInARoom) {
  auto a = join("a");
  RawClient stranger(server->port());
  ASSERT_TRUE(pumpUntil({&stranger}, [&] { return stranger.connected; }));
  // Before hello, and after hello but outside the room.
  stranger.send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "LoadRace";
  }));
  stranger.send(make(MessageType::Hello, [](Message& m) { m.name = "s"; }));
  stranger.send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "LoadRace";
  }));
  stranger.send(make(MessageType::SetProperties, [](Message& m) {
    m.actor = 1;
    m.properties = {{"car", std::int32_t{1}}};
  }));
  ASSERT_TRUE(pumpUntil({a.get(), &stranger}, [&] { return stranger.count(MessageType::Refused) == 3; }));
  EXPECT_EQ(a->count(MessageType::RemoteCallRelay), 0u);
}

TEST_F(RoomServerTest, RoomNamesAreUniqueAmongOpenRoomsAndRandomJoinFailsWithNoRoom) {
  RawClient c(server->port());
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.connected; }));
  c.send(make(MessageType::Hello, [](Message& m) { m.name = "c"; }));
  c.send(make(MessageType::JoinRandom));
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.first(MessageType::RandomJoinFailed); }));
  auto a = join("a");
  c.send(make(MessageType::CreateRoom, [](Message& m) {
    m.name = "r";
    m.maxPlayers = 4;
  }));
  ASSERT_TRUE(pumpUntil({&c, a.get()}, [&] { return c.first(MessageType::CreateFailed); }));
  EXPECT_NE(c.first(MessageType::CreateFailed)->reason.find("already named"), std::string::npos);
}

TEST_F(RoomServerTest, BrokenMessagesAreDroppedCountedAndRepeatOffendersDisconnected) {
  auto a = join("a");
  auto b = join("b");
  const auto before = server->stats().malformed;
  std::vector<std::vector<std::uint8_t>> bad = {
      {kWireVersion, 9, 1},  // truncated
      {kWireVersion, 250},   // unknown type
      {kWireVersion, static_cast<std::uint8_t>(MessageType::Welcome), 0, 0, 0, 0, 0, 0, 0, 0},  // server-only
      std::vector<std::uint8_t>(WireLimits::kMaxMessageBytes + 10, kWireVersion),               // oversized
  };
  for (const auto& bytes : bad) b->sendBytes(bytes);
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return server->stats().malformed - before == 4; }));
  // Still connected and still served.
  b->send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "ok";
  }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return a->first(MessageType::RemoteCallRelay); }));
  EXPECT_FALSE(b->disconnected);

  b->sendBytes({0xde, 0xad, 0xbe, 0xef});  // the fifth: disconnected
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->disconnected; }));
  EXPECT_EQ(b->disconnectCode, static_cast<std::uint32_t>(DisconnectCode::Malformed));
  EXPECT_EQ(server->stats().disconnectedForAbuse, 1u);
  // The room saw him leave.
  ASSERT_TRUE(pumpUntil({a.get()}, [&] { return a->first(MessageType::PlayerLeft); }));
}

TEST_F(RoomServerTest, AFloodIsCutToTheRateCap) {
  auto a = join("a");
  auto b = join("b");
  for (int i = 0; i < 2000; ++i)
    b->send(make(MessageType::RemoteCall, [](Message& m) {
      m.identity = 1;
      m.name = "spam";
    }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return server->stats().rateLimited > 0; }));
  pumpUntil(
      {a.get(), b.get()}, [] { return false; }, 0.3);
  EXPECT_LT(a->count(MessageType::RemoteCallRelay), 2000u);
}

}  // namespace
}  // namespace stuntline::net
