// The Redis lobby as one server process uses it: its shards' changes are queued and sent
// in the background, so every later question of the same process must see them, and a
// lobby that stops must first send what it still holds.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace stuntline::net
