// Room server processes sharing one lobby through Redis, as separate processes on
// loopback: open room names unique across them, a random join that finds a room in the
// other process, the rooms of a process killed without a word leaving the lobby, and
// the lobby through a Redis restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/net/RedisLobby.hpp"
#include "testing/ChildProcess.hpp"
#include "testing/RawClient.hpp"
#include "testing/RedisServer.hpp"

namespace stuntline::net {
namespace {

using testing::ChildProcess;
using testing::make;
using testing::pumpUntil;
using testing::RawClient;
using testing::RedisServer;

class LobbyProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(redis.ready(&why)) << why;
    prefix = "test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A test of a parameterised suite is named "Test/Param": one folder, not two.
    std::replace(prefix.begin(), prefix.end(), '/', '-');
    logDir = std::filesystem::temp_directory_path() / prefix;
    std::filesystem::create_directories(logDir);
  }
  void TearDown() override {
    servers.clear();
    std::error_code ec;
    std::filesystem::remove_all(logDir, ec);
  }
  // A room server process on a port it picks itself (port 0: it binds a free one and
  // names it in its log), sharing the lobby (in the shared Redis unless told another);
  // its port.
  std::uint16_t startServer(std::string redisAddress = {}) {
    if (redisAddress.empty()) redisAddress = redis.host + ":" + std::to_string(redis.port);
    const std::filesystem::path log = logDir / ("server-" + std::to_string(servers.size()) + ".log");
    servers.push_back(std::make_unique<ChildProcess>(
        STUNTLINE_SERVER_BIN,
        std::vector<std::string>{"--port", "0", "--redis", redisAddress, "--redis-prefix", prefix},
        log.string()));
    EXPECT_TRUE(servers.back()->running());
    const std::uint16_t port = boundPort(log);
    EXPECT_NE(port, 0) << "the server named no port in " << log;
    logs[port] = log;
    return port;
  }
  // The port a server names in its log once it listens; 0 when it names none in time.
  static std::uint16_t boundPort(const std::filesystem::path& log) {
    const std::string said = "room server: listening on UDP port ";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);)
        if (auto at = line.find(said); at != std::string::npos)
          return static_cast<std::uint16_t>(std::stoul(line.substr(at + said.size())));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  std::filesystem::path logOf(std::uint16_t port) const { return logs.at(port); }
  // How many lines of the server's log so far hold `text`.
  std::size_t logLines(std::uint16_t port, const std::string& text) const {
    std::ifstream in(logOf(port));
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
  }
  // A greeted client of the server at `port`.
  static std::unique_ptr<RawClient> greeted(std::uint16_t port, const std::string& nick) {
    auto c = std::make_unique<RawClient>(port);
    // The process may still be starting: its first handshake can take ENet's resend.
    EXPECT_TRUE(pumpUntil(
        {c.get()}, [&] { return c->connected; }, 10));
    c->send(make(MessageType::Hello, [&](Message& m) { m.name = nick; }));
    EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->first(MessageType::Welcome); }));
    return c;
  }
  // Sends `request`, following redirects as the game does; the client that got `answer`.
  static std::unique_ptr<RawClient> ask(std::unique_ptr<RawClient> c, const Message& request,
                                        MessageType answer, int* redirects = nullptr) {
    for (int hop = 0; hop < 3; ++hop) {
      c->send(request);
      EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->first(answer) || c->first(MessageType::Redirect); }));
      const Message* r = c->first(MessageType::Redirect);
      if (!r) break;
      if (redirects) ++*redirects;
      c = greeted(r->port, "moved");
    }
    return c;
  }
  static Message create(const std::string& name) {
    return make(MessageType::CreateRoom, [&](Message& m) {
      m.name = name;
      m.maxPlayers = 4;
    });
  }

  RedisServer redis;
  std::string prefix;
  std::filesystem::path logDir;
  std::vector<std::unique_ptr<ChildProcess>> servers;
  std::map<std::uint16_t, std::filesystem::path> logs;  // of each server, by its port
};

TEST_F(LobbyProcessTest, TwoProcessesShareNamesAndRandomJoinsAndADeadOnesRoomsLeave) {
  const std::uint16_t a = startServer(), b = startServer();
  auto x = ask(greeted(a, "x"), create("x"), MessageType::RoomJoined);
  ASSERT_TRUE(x->first(MessageType::RoomJoined));
  // The name is taken in the other process too.
  auto other = ask(greeted(b, "o"), create("x"), MessageType::CreateFailed);
  ASSERT_TRUE(other->first(MessageType::CreateFailed));
  EXPECT_NE(other->first(MessageType::CreateFailed)->reason.find("already named"), std::string::npos);
  // A random join asked of b finds the room in a.
  int redirects = 0;
  auto joiner = ask(greeted(b, "j"), make(MessageType::JoinRandom), MessageType::RoomJoined, &redirects);
  ASSERT_TRUE(joiner->first(MessageType::RoomJoined));
  EXPECT_EQ(joiner->first(MessageType::RoomJoined)->name, "x");
  EXPECT_EQ(redirects, 1);
  // A room in b, then b dies without a word.
  auto y = ask(greeted(b, "y"), create("y"), MessageType::RoomJoined);
  ASSERT_TRUE(y->first(MessageType::RoomJoined));
  servers[1]->stop(SIGKILL);

  // Within a few seconds the name is free again: the room left the lobby.
  std::string error;
  RedisLobbyOptions o;
  o.host = redis.host;
  o.port = redis.port;
  o.prefix = prefix;
  auto lobby = RedisLobby::connect(o, &error);
  ASSERT_TRUE(lobby) << error;
  const RoomPlace nowhere{"127.0.0.1", 1};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Lobby::Claim claim = Lobby::Claim::Taken;
  // The players of the room in a are kept served meanwhile.
  while ((claim = lobby->claim("y", nowhere)) == Lobby::Claim::Taken &&
         std::chrono::steady_clock::now() < until)
    pumpUntil(
        {x.get(), joiner.get()}, [] { return false; }, 0.1);
  EXPECT_EQ(claim, Lobby::Claim::Made);
  lobby->release("y", nowhere);
  // The name as a string of its own: GCC 12 misreads a one-letter literal assigned here.
  const std::string dead = "y";
  auto late = ask(greeted(a, "late"), make(MessageType::JoinNamed, [&](Message& m) { m.name = dead; }),
                  MessageType::JoinFailed);
  EXPECT_TRUE(late->first(MessageType::JoinFailed));
  // The room in a plays on.
  joiner->send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "still";
  }));
  EXPECT_TRUE(pumpUntil({x.get(), joiner.get()}, [&] { return x->first(MessageType::RemoteCallRelay); }));
}

// Redis stopped and started again under two server processes, with its append-only file
// and without it (then it comes back empty and the processes fill it again).
class LobbyRestartTest : public LobbyProcessTest, public ::testing::WithParamInterface<bool> {
 protected:
  static Message joinNamed(const std::string& name) {
    return make(MessageType::JoinNamed, [&](Message& m) { m.name = name; });
  }
};

TEST_P(LobbyRestartTest, EveryRoomIsFoundAgainAndNoNameIsTakenTwice) {
  testing::RestartableRedis own(GetParam());
  std::string why;
  ASSERT_TRUE(own.start(&why)) << why;
  const std::string address = own.host + ":" + std::to_string(own.port);
  const std::uint16_t a = startServer(address), b = startServer(address);
  // Two rooms in a (one of two players, one that closes while Redis is away), one in b.
  auto alps = ask(greeted(a, "alps"), create("alps"), MessageType::RoomJoined);
  auto alps2 = ask(greeted(a, "alps2"), joinNamed("alps"), MessageType::RoomJoined);
  auto gone = ask(greeted(a, "gone"), create("gone"), MessageType::RoomJoined);
  auto bay = ask(greeted(b, "bay"), create("bay"), MessageType::RoomJoined);
  for (const auto* c : {alps.get(), alps2.get(), gone.get(), bay.get()})
    ASSERT_TRUE(c->first(MessageType::RoomJoined));
  const std::vector<RawClient*> players = {alps.get(), alps2.get(), gone.get(), bay.get()};

  own.stop();
  const std::string outage = "does not answer", recovery = "answers again";
  ASSERT_TRUE(pumpUntil(
      players, [&] { return logLines(a, outage) == 1 && logLines(b, outage) == 1; }, 10));

  // Meanwhile no room can be made, a room of the other process cannot be looked up, and
  // the rooms play on.
  auto made = ask(greeted(b, "made"), create("new"), MessageType::CreateFailed);
  ASSERT_TRUE(made->first(MessageType::CreateFailed));
  EXPECT_NE(made->first(MessageType::CreateFailed)->reason.find("the lobby cannot be reached"),
            std::string::npos);
  auto joiner = ask(greeted(b, "joiner"), joinNamed("alps"), MessageType::JoinFailed);
  ASSERT_TRUE(joiner->first(MessageType::JoinFailed));
  EXPECT_EQ(joiner->first(MessageType::JoinFailed)->reason, "the lobby cannot be reached; try again");
  alps2->send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "still";
  }));
  EXPECT_TRUE(pumpUntil(players, [&] { return alps->first(MessageType::RemoteCallRelay); }));
  gone->send(make(MessageType::LeaveRoom));
  EXPECT_TRUE(pumpUntil(players, [&] { return gone->first(MessageType::LeftRoom); }));
  // Away long enough for every liveness key to run out (they last three seconds), so
  // that no process may take that for the other having died.
  pumpUntil(
      players, [] { return false; }, 3.5);

  ASSERT_TRUE(own.start(&why)) << why;
  ASSERT_TRUE(pumpUntil(
      players, [&] { return logLines(a, recovery) == 1 && logLines(b, recovery) == 1; }, 10));

  // Every open room is found again from the other process.
  const struct {
    std::uint16_t askedOf, holder;
    std::string name;
  } rooms[] = {{b, a, "alps"}, {a, b, "bay"}};
  for (const auto& r : rooms) {
    int redirects = 0;
    auto c = ask(greeted(r.askedOf, "finder"), joinNamed(r.name), MessageType::RoomJoined, &redirects);
    ASSERT_TRUE(c->first(MessageType::RoomJoined)) << r.name;
    EXPECT_EQ(c->first(MessageType::RoomJoined)->name, r.name);
    EXPECT_EQ(redirects, 1) << r.name;
    // No second open room of that name in the other process.
    auto twin = ask(greeted(r.askedOf, "twin"), create(r.name), MessageType::CreateFailed);
    ASSERT_TRUE(twin->first(MessageType::CreateFailed)) << r.name;
    EXPECT_NE(twin->first(MessageType::CreateFailed)->reason.find("already named"), std::string::npos);
  }
  // The room that closed meanwhile left the lobby: its name is free in the other process.
  auto again = ask(greeted(b, "again"), create("gone"), MessageType::RoomJoined);
  EXPECT_TRUE(again->first(MessageType::RoomJoined));
  // Neither process took the other, silent while Redis was away, for dead.
  EXPECT_EQ(logLines(a, "stopped answering") + logLines(b, "stopped answering"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Redis, LobbyRestartTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("KeepsItsData") : std::string("ComesBackEmpty");
                         });

}  // namespace
}  // namespace stuntline::net
