// The Redis lobby as one server process uses it: its shards' changes are queued and sent
// in the background, so every later question of the same process must see them, a
// lobby that stops must first send what it still holds, and a room whose name another
// process took while Redis had forgotten it stays out of the lobby until it is free.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/RedisLobby.hpp"
#include "testing/RedisServer.hpp"

namespace stuntline::net {
namespace {

class RedisLobbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(redis.ready(&why)) << why;
    prefix = "test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::unique_ptr<RedisLobby> lobby() {
    std::string error;
    auto l = RedisLobby::connect(RedisLobbyOptions{redis.host, redis.port, prefix, 3, {}}, &error);
    EXPECT_TRUE(l) << error;
    return l;
  }
  testing::RedisServer redis;
  std::string prefix;
  const RoomPlace here{"127.0.0.1", 7001};
  const RoomPlace there{"127.0.0.1", 7002};
};

TEST_F(RedisLobbyTest, QueuedChangesComeBeforeTheProcesssLaterQuestions) {
  auto a = lobby();
  auto b = lobby();
  ASSERT_TRUE(a && b);
  a->addPlace(here);
  b->addPlace(there);
  // Released and claimed again at once: the queued release goes first.
  ASSERT_EQ(a->claim("dunes", here), Lobby::Claim::Made);
  a->release("dunes", here);
  EXPECT_EQ(a->claim("dunes", here), Lobby::Claim::Made);
  EXPECT_EQ(b->claim("dunes", there), Lobby::Claim::Taken);
  // Many joinable flips in a row end as the last one, for this process and, once it has
  // asked anything, for the others too.
  for (int i = 0; i < 200; ++i) a->setJoinable("dunes", here, i % 2 == 0);
  a->setJoinable("dunes", here, true);
  ASSERT_EQ(a->find("dunes"), here);
  const auto joinable = b->findJoinable(there);
  ASSERT_TRUE(joinable);
  EXPECT_EQ(joinable->name, "dunes");
  EXPECT_EQ(joinable->place, here);
}

TEST_F(RedisLobbyTest, AStoppingLobbySendsWhatItHoldsAndTakesItsRoomsOut) {
  auto b = lobby();
  ASSERT_TRUE(b);
  {
    auto a = lobby();
    ASSERT_TRUE(a);
    a->addPlace(here);
    ASSERT_EQ(a->claim("canyon", here), Lobby::Claim::Made);
    a->setJoinable("canyon", here, true);
    a->release("canyon", here);
    ASSERT_EQ(a->claim("mesa", here), Lobby::Claim::Made);
  }
  EXPECT_FALSE(b->find("mesa"));
  EXPECT_FALSE(b->findJoinable(there));
  EXPECT_EQ(b->claim("canyon", there), Lobby::Claim::Made);
  EXPECT_EQ(b->claim("mesa", there), Lobby::Claim::Made);
}

TEST_F(RedisLobbyTest, WhileRedisIsAwayTheShardsOfOneProcessStillFindEachOthersRooms) {
  testing::RestartableRedis own(false);
  std::string why;
  ASSERT_TRUE(own.start(&why)) << why;
  std::string error;
  auto lobby = RedisLobby::connect(RedisLobbyOptions{own.host, own.port, prefix, 3, {}}, &error);
  ASSERT_TRUE(lobby) << error;
  lobby->addPlace(here);
  lobby->addPlace(there);
  ASSERT_EQ(lobby->claim("mesa", there), Lobby::Claim::Made);
  lobby->setJoinable("mesa", there, true);
  ASSERT_EQ(lobby->find("mesa"), there);

  own.stop();
  EXPECT_EQ(lobby->claim("canyon", here), Lobby::Claim::Unreachable);
  EXPECT_EQ(lobby->lookup("canyon").outcome, RoomLookup::Outcome::Unreachable);
  const RoomLookup mesa = lobby->lookup("mesa");
  EXPECT_EQ(mesa.outcome, RoomLookup::Outcome::Found);
  EXPECT_EQ(mesa.place, there);
  const auto joinable = lobby->findJoinable(here);
  ASSERT_TRUE(joinable);
  EXPECT_EQ(joinable->name, "mesa");
  EXPECT_FALSE(lobby->findJoinable(there));
}

TEST_F(RedisLobbyTest, ARoomWhoseNameWasTakenMeanwhilePlaysOnUnlistedUntilTheNameIsFree) {
  testing::RestartableRedis own(false);
  std::string why;
  ASSERT_TRUE(own.start(&why)) << why;
  std::mutex linesMutex;
  std::vector<std::string> lines;
  const auto logged = [&](const std::string& text) {
    std::lock_guard lock(linesMutex);
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  };
  // a beats only when the test says so (and lives long enough not to be taken for dead);
  // b beats often.
  RedisLobbyOptions ao{own.host,
                       own.port,
                       prefix,
                       120,
                       [&](std::string_view line) {
                         std::lock_guard lock(linesMutex);
                         lines.emplace_back(line);
                       },
                       60000};
  RedisLobbyOptions bo{own.host, own.port, prefix, 3, {}, 100};
  std::string error;
  auto a = RedisLobby::connect(ao, &error);
  ASSERT_TRUE(a) << error;
  auto b = RedisLobby::connect(bo, &error);
  ASSERT_TRUE(b) << error;
  a->addPlace(here);
  b->addPlace(there);
  ASSERT_EQ(a->claim("dunes", here), Lobby::Claim::Made);
  a->setJoinable("dunes", here, true);
  ASSERT_EQ(b->find("dunes"), here);

  // Redis comes back empty, and b, back first, takes the name that it no longer knows of.
  own.stop();
  ASSERT_TRUE(own.start(&why)) << why;
  Lobby::Claim taken = Lobby::Claim::Unreachable;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((taken = b->claim("dunes", there)) == Lobby::Claim::Unreachable &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(taken, Lobby::Claim::Made);

  // a finds its room's name held by b: b's room keeps the name, a's stays out of the
  // lobby, and a's joinable flag does not send random joiners to b's room.
  a->heartbeat();
  EXPECT_TRUE(logged("the room 'dunes' plays on unlisted"));
  EXPECT_EQ(a->find("dunes"), there);
  EXPECT_EQ(b->find("dunes"), there);
  EXPECT_EQ(a->claim("dunes", here), Lobby::Claim::Taken);
  a->setJoinable("dunes", here, true);
  EXPECT_FALSE(a->findJoinable(here));

  // Once b's room closes, a's is in the lobby again, joinable as it was.
  b->release("dunes", there);
  ASSERT_FALSE(b->find("dunes"));
  a->heartbeat();
  EXPECT_TRUE(logged("the room 'dunes' is in the lobby again"));
  EXPECT_EQ(b->find("dunes"), here);
  const auto joinable = b->findJoinable(there);
  ASSERT_TRUE(joinable);
  EXPECT_EQ(joinable->name, "dunes");
  EXPECT_EQ(b->claim("dunes", there), Lobby::Claim::Taken);
}

}  // namespace
}  // namespace stuntline::net
