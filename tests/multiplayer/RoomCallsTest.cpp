// Remote calls from another peer, through a real room server on loopback, are checked
// against the game's declared calls before any component sees them: a call no table
// declares, or one whose arguments do not fit its declaration, is dropped with one log
// line naming the call and the sender, and a well-formed call behind them still runs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "RaceLab.hpp"
#include "multiplayer/LobbyMenu.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "testing/LoopbackServer.hpp"
#include "testing/RawClient.hpp"

namespace stuntline {
namespace {

using net::Message;
using net::MessageType;
using net::NetValue;
using net::testing::RawClient;

class RoomCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server);
    game.menu().multiPlayer();
    game.frames(1);
  }
  net::NetworkService& net() { return game.net(); }
  Engine& engine() { return game.engine(); }
  // Runs the game's frames and polls the raw peer until `done` holds (a few seconds at most).
  bool pump(RawClient* peer, const std::function<bool()>& done, double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      game.frames(1);
      if (peer) peer->poll(1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }

  std::unique_ptr<net::EmbeddedServer> server = net::testing::startLoopbackServer();
  testing::RaceLab game{server ? net::testing::addressOf(*server) : std::string("127.0.0.1:1")};
};

TEST_F(RoomCalls, CallsThatAreNotDeclaredOrDoNotFitTheirDeclarationAreDroppedInOnePlace) {
  net().setNickName("Ann");
  net().connect();
  ASSERT_TRUE(pump(nullptr, [&] { return net().connected(); }));
  net().createRoom("Ann");
  ASSERT_TRUE(pump(nullptr, [&] { return net().inRoom(); }));

  // Another peer that speaks the wire format by hand, so it can send what no game would.
  RawClient other(server->port());
  ASSERT_TRUE(pump(&other, [&] { return other.connected; }));
  other.send(net::testing::make(MessageType::Hello, [](Message& m) { m.name = "Bob"; }));
  other.send(net::testing::make(MessageType::JoinNamed, [](Message& m) { m.name = "Ann"; }));
  ASSERT_TRUE(pump(&other, [&] { return other.first(MessageType::RoomJoined) && net().playerCount() == 2; }));
  const std::int32_t sender = other.first(MessageType::RoomJoined)->actor;
  LobbyMenu& lobby = *LobbyMenu::statics(engine()).instance;
  const std::int32_t identity = lobby.object().getComponent<net::NetworkIdentity>()->number();
  ASSERT_GT(lobby.trackTextures.size(), 1u);
  lobby.UpdateTrack(0);

  const std::string from = "' from player " + std::to_string(sender) + ": ";
  const struct {
    const char* name;
    std::vector<NetValue> args;
    std::string line;
  } cases[] = {
      {"UpdateTrack", {}, "lobby: dropped the remote call 'UpdateTrack" + from + "0 arguments, wanted 1"},
      {"UpdateTrack",
       {std::string("1")},
       "lobby: dropped the remote call 'UpdateTrack" + from + "argument is string \"1\", wanted an int"},
      {"LoadRace",
       {std::int32_t{1}, std::int32_t{2}},
       "lobby: dropped the remote call 'LoadRace" + from + "2 arguments, wanted 1"},
      {"LoadRace",
       {1.f},
       "lobby: dropped the remote call 'LoadRace" + from + "argument is float 1, wanted an int"},
      {"StartCountdown",
       {1.5f},
       "race: dropped the remote call 'StartCountdown" + from + "argument is float 1.5, wanted a double"},
      {"trackLength",
       {1.f, true},
       "race: dropped the remote call 'trackLength" + from + "argument 2 is bool true, wanted a float"},
      {"PlayerDeath",
       {std::int32_t{0}},
       "race: dropped the remote call 'PlayerDeath" + from + "1 arguments, wanted 0"},
      {"Unknown", {}, "room service: dropped the remote call 'Unknown" + from + "no such call is declared"},
      {"updatetrack",
       {std::int32_t{1}},
       "room service: dropped the remote call 'updatetrack" + from + "no such call is declared"},
  };
  engine().log().clear();
  for (const auto& c : cases)
    other.send(net::testing::make(MessageType::RemoteCall, [&](Message& m) {
      m.identity = identity;
      m.name = c.name;
      m.values = c.args;
    }));
  // A well-formed call sent behind them on the same ordered channel still runs.
  other.send(net::testing::make(MessageType::RemoteCall, [&](Message& m) {
    m.identity = identity;
    m.name = "UpdateTrack";
    m.values = {std::int32_t{1}};
  }));
  ASSERT_TRUE(pump(&other, [&] { return lobby.trackIndex == 1; }));

  const auto& lines = engine().log().lines();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1);
  }
  // Nothing reached a component: no refusal of its own, no race loaded, no "no component
  // offers" for the undeclared names.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("refused:"), std::string::npos) << line;
    EXPECT_EQ(line.find("LoadRace LvlMultiplayer"), std::string::npos) << line;
    EXPECT_EQ(line.find("offers the remote call"), std::string::npos) << line;
  }
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& l) { return l.find("dropped the remote call") != std::string::npos; }),
            static_cast<long>(std::size(cases)));
}

}  // namespace
}  // namespace stuntline
