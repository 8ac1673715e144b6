// The game's room service against the room server: several games in one test process,
// each with its own engine, content and service, and the server, run in turn frame by
// frame in simulated time on a memory network. One test keeps to UDP and the real clock:
// games reaching a real server through a relay that loses datagrams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Engine.hpp"
#include "platform/net/EmbeddedServer.hpp"
#include "platform/net/LocalLobby.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/net/RemoteCall.hpp"
#include "platform/net/StateStream.hpp"
#include "platform/scene/Content.hpp"
#include "platform/scene/SceneManager.hpp"
#include "testing/LossyRelay.hpp"
#include "testing/SteppedNetwork.hpp"

namespace stuntline::net {
namespace {

namespace fs = std::filesystem;

// Keeps every remote call that reaches it; "Unknown" is not offered.
class CallRecorder : public Component, public RemoteCallReceiver {
 public:
  // The name the templates and scenes in writeContent use as this component's "type".
  static constexpr std::string_view kTypeName = "CallRecorder";
  struct Call {
    std::string name;
    std::vector<NetValue> args;
    // Filled from the call's sender actor: 2 for a call made by the room's second player.
    std::int32_t sender;
    bool fromHere;
  };
  // In order of arrival, which the ordering tests rely on.
  std::vector<Call> calls;
  // Returning false tells the service that this component does not offer the call. Refusing one
  // fixed name lets a test see how a call that nobody takes is reported.
  bool onRemoteCall(std::string_view name, const RemoteArgs& args, const RemoteCallInfo& info) override {
    if (name == "Unknown") return false;
    calls.push_back({std::string(name), args.values(), info.senderActor, info.fromHere});
    return true;
  }
};

// Streams a counter and a position; copies keep what they read.
class StateEcho : public Component, public StateStreamer {
 public:
  static constexpr std::string_view kTypeName = "StateEcho";
  // Raised before each write, so the first value sent is 1. It stays 0 on a copy, which shows that
  // copies do not write.
  std::int32_t counter = 0;
  std::vector<std::int32_t> received;
  // Starts at zero so that (1, 2, 3) can only have come from the stream.
  Vec3 position{0, 0, 0};
  // The same method serves both directions, so the reads must follow the order of the writes: the
  // integer first, then the vector.
  void onStateStream(StateStream& s) override {
    if (s.isWriting()) {
      s.write(++counter);
      s.write(Vec3(1, 2, 3));
    } else {
      received.push_back(s.readInt());
      position = s.readVec3();
    }
  }
};

// Writes the content the games share and returns its folder. The process id and the test name keep
// runs side by side out of each other's files.
fs::path writeContent() {
  const fs::path root =
      fs::temp_directory_path() / ("stuntline-net-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::create_directories(root / "templates");
  fs::create_directories(root / "scenes");
  // The root and its child both carry an identity, so one Bike takes two numbers, such as 2001 and
  // 2002.
  std::ofstream(root / "templates" / "Bike.json") << R"({ "object": { "name": "Bike",
      "components": [ { "type": "NetworkIdentity" }, { "type": "CallRecorder" }, { "type": "StateEcho" } ],
      "children": [ { "name": "Trigger", "components": [ { "type": "NetworkIdentity" }, { "type": "CallRecorder" } ] } ] } })";
  // The scene file fixes the identity, so the Menu has number 1 in each game that builds this
  // scene and calls can be matched across games.
  std::ofstream(root / "scenes" / "Lobby.json") << R"({ "objects": [ { "name": "Menu",
      "components": [ { "type": "NetworkIdentity", "sceneIdentity": 1 }, { "type": "CallRecorder" } ] } ] })";
  // A different number from the Menu's, so a call meant for the race scene finds no receiver while
  // the Lobby is still loaded.
  std::ofstream(root / "scenes" / "Track.json") << R"({ "objects": [ { "name": "Race",
      "components": [ { "type": "NetworkIdentity", "sceneIdentity": 2 }, { "type": "CallRecorder" } ] } ] })";
  return root;
}

// One game: engine, content, scene manager and room service.
struct Game {
  Game(const fs::path& content, std::uint16_t port, bool localServer = false, NetworkLinks links = {}) {
    registry.add<NetworkIdentity>().add<CallRecorder>().add<StateEcho>();
    this->content = std::make_unique<Content>(engine, registry, content);
    ConnectionSettings s;
    s.port = port;
    s.localServer = localServer;
    scenes =
        std::make_shared<SceneManager>(engine, *this->content, std::vector<std::string>{"Lobby", "Track"});
    net = std::make_shared<NetworkService>(engine, *this->content, scenes.get(), s, std::move(links));
    engine.addService(net);
    engine.addService(scenes);  // last, as in the game: scene loads end the frame
    net->addObserver([this](const RoomEvent& e) { events.push_back(e); });
  }
  bool saw(RoomEvent::Kind k) const {
    for (const auto& e : events)
      if (e.kind == k) return true;
    return false;
  }
  std::vector<std::string> playerNames() const {
    std::vector<std::string> out;
    if (net->room())
      for (const auto& p : net->room()->players) out.push_back(std::to_string(p.actor) + ":" + p.nick);
    return out;
  }
  Engine engine;
  ComponentRegistry registry;
  std::unique_ptr<Content> content;
  std::shared_ptr<SceneManager> scenes;
  std::shared_ptr<NetworkService> net;
  std::vector<RoomEvent> events;
};

class NetworkServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    contentRoot = writeContent();
    ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    std::string error;
    server = sim.serve(o, &error);
    ASSERT_TRUE(server) << error;
  }
  void TearDown() override {
    games.clear();
    std::error_code ec;
    fs::remove_all(contentRoot, ec);
  }
  Game& addGame(const std::string& nick) {
    games.push_back(std::make_unique<Game>(contentRoot, server->port(), false, sim.links()));
    Game& g = *games.back();
    g.net->setNickName(nick);
    return g;
  }
  // Runs frames of the servers and of every game until `done` holds (a few seconds of
  // simulated time at most).
  bool pump(const std::function<bool()>& done, double seconds = 5) {
    for (double t = 0; t < seconds; t += testing::SteppedNetwork::kFrameSeconds) {
      frame();
      if (done()) return true;
    }
    return done();
  }
  void frame() {
    sim.step();
    for (auto& g : games) g->engine.runFrame();
    sim.advance(testing::SteppedNetwork::kFrameSeconds);
  }
  // n games connected and in room "race" in join order; the first created it.
  void fillRoom(int n) {
    for (int i = 0; i < n; ++i) {
      Game& g = addGame(std::string("P") + char('A' + i));
      g.net->connect();
      ASSERT_TRUE(pump([&] { return g.net->connected(); })) << "game " << i << " did not connect";
      if (i == 0)
        g.net->createRoom("race");
      else
        g.net->joinRoom("race");
      ASSERT_TRUE(pump([&] { return g.net->inRoom(); }));
    }
    ASSERT_TRUE(pump([&] {
      for (auto& g : games)
        if (g->net->playerCount() != static_cast<std::size_t>(n)) return false;
      return true;
    }));
  }
  // The object with `identity` in game g, or null.
  SceneObject* objectOf(Game& g, std::int32_t identity) {
    NetworkIdentity* id = g.net->identity(identity);
    return id ? &id->object() : nullptr;
  }

  fs::path contentRoot;
  testing::SteppedNetwork sim;
  EmbeddedServer* server = nullptr;
  // Declared after the server, so the games are destroyed before it even without TearDown.
  std::vector<std::unique_ptr<Game>> games;
};

TEST_F(NetworkServiceTest, FourPlayersSeeTheSameListAndProperties) {
  fillRoom(4);
  // Actor numbers start at 1 and follow the order of joining.
  const std::vector<std::string> expected = {"1:PA", "2:PB", "3:PC", "4:PD"};
  for (auto& g : games) EXPECT_EQ(g->playerNames(), expected);
  EXPECT_TRUE(games[0]->saw(RoomEvent::Kind::RoomCreated));
  // Creating the room is told to its creator, not to those who join.
  EXPECT_FALSE(games[1]->saw(RoomEvent::Kind::RoomCreated));
  EXPECT_TRUE(games[0]->net->isHost());

  // Each sets its own; the host sets another's.
  for (std::size_t i = 0; i < 4; ++i)
    games[i]->net->setPlayerProperties(games[i]->net->localActor(),
                                       {{"spawn", std::int32_t(i)}, {"car", std::int32_t{0}}});
  // Player 3's own write must be in before the host's, or the two race at the server.
  ASSERT_TRUE(pump([&] {
    // player(a) is used without a null check because fillRoom has already waited for all four in
    // each game.
    for (auto& g : games)
      for (std::int32_t a = 1; a <= 4; ++a)
        if (!findProperty(g->net->player(a)->properties, "spawn")) return false;
    return true;
  }));
  // Actor 1 is the host and may write another player's properties. This changes actor 3's car from
  // 0 to 2.
  games[0]->net->setPlayerProperties(3, {{"car", std::int32_t{2}}});
  ASSERT_TRUE(pump([&] {
    for (auto& g : games) {
      const Player* p3 = g->net->player(3);
      if (!p3 || !findProperty(p3->properties, "car") ||
          *findProperty(p3->properties, "car") != NetValue(std::int32_t{2}))
        return false;
    }
    return true;
  }));
  // The host's write must merge, not replace: actor 3 still has two properties, with spawn first.
  // Spawn was set from the game's index, one less than the actor number.
  for (auto& g : games)
    for (std::int32_t a = 1; a <= 4; ++a) {
      const auto& props = g->net->player(a)->properties;
      ASSERT_EQ(props.size(), 2u);
      EXPECT_EQ(props[0].first, "spawn");
      EXPECT_EQ(props[0].second, NetValue(std::int32_t(a - 1)));
    }
  EXPECT_TRUE(games[1]->saw(RoomEvent::Kind::PropertiesChanged));
}

TEST_F(NetworkServiceTest, HostLeavingHandsTheRoomToTheNextPlayerWhoRenumbers) {
  fillRoom(3);
  // The new host renumbers when it hears who left, as the lobby does.
  games[1]->net->addObserver([&](const RoomEvent& e) {
    // Works because the new host is known before the departure is told; in the other order
    // isHost() would still be false here and nobody would renumber.
    if (e.kind != RoomEvent::Kind::PlayerLeft || !games[1]->net->isHost()) return;
    // The departed player is already out of the list, so actor 2 gets 0 and actor 3 gets 1.
    std::int32_t slot = 0;
    for (const auto& p : games[1]->net->room()->players)
      games[1]->net->setPlayerProperties(p.actor, {{"spawn", slot++}});
  });
  games[0]->net->leaveRoom();
  ASSERT_TRUE(pump([&] {
    for (std::size_t i = 1; i < 3; ++i) {
      const Player* b = games[i]->net->player(2);
      const Player* c = games[i]->net->player(3);
      if (!b || !c || !findProperty(b->properties, "spawn") || !findProperty(c->properties, "spawn"))
        return false;
      // Slot 1 on actor 3 is the last write of the renumbering, so waiting for it covers the
      // earlier one.
      if (*findProperty(c->properties, "spawn") != NetValue(std::int32_t{1})) return false;
    }
    return true;
  }));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(games[i]->net->hostActor(), 2);
    EXPECT_EQ(games[i]->playerNames(), (std::vector<std::string>{"2:PB", "3:PC"}));
    // The host change comes before the departure, so the new host acts on it.
    int hostAt = -1, leftAt = -1;
    // Keeps the position of the last event of each kind; -1 means it was not seen.
    for (int k = 0; k < static_cast<int>(games[i]->events.size()); ++k) {
      if (games[i]->events[k].kind == RoomEvent::Kind::HostChanged) hostAt = k;
      if (games[i]->events[k].kind == RoomEvent::Kind::PlayerLeft) leftAt = k;
    }
    EXPECT_GE(hostAt, 0);
    // With hostAt at least 0, this also fails if PlayerLeft was never seen, as leftAt would be -1.
    EXPECT_LT(hostAt, leftAt);
  }
  EXPECT_TRUE(games[1]->net->isHost());
  EXPECT_FALSE(games[0]->net->inRoom());
}

// Game 1, actor 2, sends 50 calls through the Menu. They must run there during the call itself and
// reach games 0 and 2 complete and in order.
TEST_F(NetworkServiceTest, RemoteCallsRunHereAtOnceAndArriveElsewhereInOrderWithTheirArguments) {
  fillRoom(3);
  std::vector<Handle<SceneObject>> menus;
  for (auto& g : games) {
    // Each game builds its own Menu with identity 1, so a call sent through one finds its partner
    // in the others.
    g->content->buildScene("Lobby");
    menus.push_back(g->engine.findByName("Menu"));
  }
  auto recorder = [&](std::size_t i) { return menus[i]->getComponent<CallRecorder>(); };
  auto* id1 = menus[1]->getComponent<NetworkIdentity>().get();
  // The arguments cover int, float, double, bool and string. For k = 3 they are 3, 1.5f, 0.75,
  // false and "t3".
  for (std::int32_t k = 0; k < 50; ++k)
    id1->remoteCall("UpdateTrack", {k, 0.5f * k, 0.25 * k, k % 2 == 0, std::string("t") + std::to_string(k)});
  // At once on the sender.
  ASSERT_EQ(recorder(1)->calls.size(), 50u);
  EXPECT_TRUE(recorder(1)->calls[0].fromHere);
  ASSERT_TRUE(pump([&] { return recorder(0)->calls.size() == 50 && recorder(2)->calls.size() == 50; }));
  for (std::size_t i : {0u, 2u})
    for (std::int32_t k = 0; k < 50; ++k) {
      // Call number k must carry the value k, which proves the order as well as the content.
      const auto& c = recorder(i)->calls[k];
      EXPECT_EQ(c.sender, 2);
      EXPECT_FALSE(c.fromHere);
      ASSERT_EQ(c.args.size(), 5u);
      EXPECT_EQ(c.args[0], NetValue(k));
      EXPECT_EQ(c.args[1], NetValue(0.5f * k));
      EXPECT_EQ(c.args[2], NetValue(0.25 * k));
      EXPECT_EQ(c.args[3], NetValue(k % 2 == 0));
      EXPECT_EQ(c.args[4], NetValue(std::string("t") + std::to_string(k)));
    }
  // A call no component offers is reported, not lost silently.
  id1->remoteCall("Unknown");
  // No pump is needed, as the call is tried on the sender at once and the report is already in its
  // log.
  EXPECT_TRUE(games[1]->engine.log().contains("offers the remote call 'Unknown'"));
}

TEST_F(NetworkServiceTest, InstantiatedObjectsExistEverywhereAndGoAfterDestroyAndWhenTheOwnerLeaves) {
  fillRoom(3);
  auto bike = games[1]->net->instantiate("Bike", Vec3(5, 1, 0), Quat(1, 0, 0, 0));
  // Made by actor 3, so its root has identity 3001: a thousand per actor, then a running number.
  // Peers can number objects without asking each other.
  auto second = games[2]->net->instantiate("Bike", Vec3(9, 1, 0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(bike && second);
  // Actor 2's first object: identities 2001 (root) and 2002 (its child), numbers known on creation.
  EXPECT_EQ(bike->getComponent<NetworkIdentity>()->number(), 2001);
  EXPECT_EQ(bike->findChild("Trigger")->getComponent<NetworkIdentity>()->number(), 2002);
  // The creators have their objects at once; the other games get copies after some frames.
  ASSERT_TRUE(pump([&] {
    for (auto& g : games)
      if (!objectOf(*g, 2001) || !objectOf(*g, 2002) || !objectOf(*g, 3001)) return false;
    return true;
  }));
  for (auto& g : games) {
    auto* id = objectOf(*g, 2001)->getComponent<NetworkIdentity>().get();
    EXPECT_EQ(id->ownerActor(), 2);
    // The object is the same in all games, but it belongs to the one that created it.
    EXPECT_EQ(id->isMine(), g.get() == games[1].get());
    EXPECT_FLOAT_EQ(objectOf(*g, 2001)->transform().position().x, 5.f);
  }
  // A copy cannot be network-destroyed by a peer that does not own it.
  games[0]->net->destroy(*objectOf(*games[0], 2001));
  // The refusal is made in the calling game itself, so its log can be read without a pump.
  EXPECT_TRUE(games[0]->engine.log().contains("refused: owned by player 2"));

  // Destroying the root takes the child along, so both 2001 and 2002 must go in each game.
  games[1]->net->destroy(*bike);
  ASSERT_TRUE(pump([&] {
    for (auto& g : games)
      if (objectOf(*g, 2001) || objectOf(*g, 2002)) return false;
    return true;
  }));
  // A late joiner gets what the room holds.
  Game& late = addGame("PL");
  late.net->connect();
  ASSERT_TRUE(pump([&] { return late.net->connected(); }));
  late.net->joinRoom("race");
  // Waiting for 3001 first gives the check below its meaning: the room's objects have arrived by
  // then, and the destroyed 2001 is not among them.
  ASSERT_TRUE(pump([&] { return objectOf(late, 3001) != nullptr; }));
  EXPECT_EQ(objectOf(late, 2001), nullptr);

  // The owner's departure removes its bike with no destroy call, in the room and in the game that
  // left.
  games[2]->net->leaveRoom();
  ASSERT_TRUE(pump([&] {
    for (auto& g : games)
      if (objectOf(*g, 3001)) return false;
    return true;
  }));
}

TEST_F(NetworkServiceTest, AStateStreamReachesTheOtherPeersInOrder) {
  fillRoom(3);
  // At 60 a second the 20 states awaited below take about a third of a second, well inside pump's
  // five.
  for (auto& g : games) g->net->setStreamRate(60);
  // The first player's first object, so its identity is 1001.
  auto bike = games[0]->net->instantiate("Bike", Vec3(0, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(pump([&] {
    for (std::size_t i : {1u, 2u}) {
      SceneObject* o = objectOf(*games[i], 1001);
      if (!o || o->getComponent<StateEcho>()->received.size() < 20) return false;
    }
    return true;
  }));
  for (std::size_t i : {1u, 2u}) {
    const auto* echo = objectOf(*games[i], 1001)->getComponent<StateEcho>().get();
    // Values must rise but need not follow one another: a lost state is allowed, an old or
    // repeated one is not.
    for (std::size_t k = 1; k < echo->received.size(); ++k)
      EXPECT_GT(echo->received[k], echo->received[k - 1]);
    EXPECT_EQ(echo->position, Vec3(1, 2, 3));
    EXPECT_EQ(echo->counter, 0);  // copies never write
  }
  EXPECT_TRUE(bike->getComponent<StateEcho>()->received.empty());  // the owner never reads
}

TEST_F(NetworkServiceTest, MessagesHeldDuringASceneLoadAreDeliveredAfterItInOrder) {
  fillRoom(2);
  for (auto& g : games) g->scenes->loadNow("Lobby");
  // Both load the race scene; the host's load is done first (it runs alone for a few
  // frames) and it sends calls through the race scene's identity, which the other game
  // does not have until its own load is done.
  games[0]->net->loadScene("Track");
  games[1]->net->loadScene("Track");
  for (int i = 0; i < 3; ++i) games[0]->engine.runFrame();
  ASSERT_TRUE(games[0]->engine.findByName("Race"));
  EXPECT_TRUE(games[1]->net->holdingMessages());
  auto* race = games[0]->engine.findByName("Race")->getComponent<NetworkIdentity>().get();
  for (std::int32_t k = 0; k < 10; ++k) race->remoteCall("ConfirmLoad", {k});
  for (int i = 0; i < 6; ++i) games[0]->engine.runFrame();  // sent at the send rate
  sim.advance(0.05);
  ASSERT_TRUE(pump([&] {
    auto race1 = games[1]->engine.findByName("Race");
    return race1 && race1->getComponent<CallRecorder>()->calls.size() == 10;
  }));
  const auto& calls = games[1]->engine.findByName("Race")->getComponent<CallRecorder>()->calls;
  for (std::int32_t k = 0; k < 10; ++k) EXPECT_EQ(calls[k].args[0], NetValue(k));
  EXPECT_FALSE(games[1]->engine.log().contains("which is not here"));
  EXPECT_FALSE(games[1]->net->holdingMessages());
}

TEST_F(NetworkServiceTest, OfflineModeIsARoomOfOneWhereRemoteCallsRunLocally) {
  Game& g = addGame("Solo");
  g.net->setOfflineMode(true);
  EXPECT_TRUE(g.net->connected());
  EXPECT_TRUE(g.net->inRoom());
  EXPECT_TRUE(g.net->isHost());
  EXPECT_EQ(g.playerNames(), (std::vector<std::string>{"1:Solo"}));
  auto bike = g.net->instantiate("Bike", Vec3(0, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(bike);
  EXPECT_EQ(bike->getComponent<NetworkIdentity>()->number(), 1001);
  EXPECT_TRUE(bike->getComponent<NetworkIdentity>()->isMine());
  bike->getComponent<NetworkIdentity>()->remoteCall("PlayerDeath");
  ASSERT_EQ(bike->getComponent<CallRecorder>()->calls.size(), 1u);
  EXPECT_TRUE(bike->getComponent<CallRecorder>()->calls[0].fromHere);
  g.net->setPlayerProperties(1, {{"spawn", std::int32_t{0}}});
  g.engine.runFrame();
  EXPECT_TRUE(g.saw(RoomEvent::Kind::PropertiesChanged));
  EXPECT_EQ(*findProperty(g.net->localPlayer()->properties, "spawn"), NetValue(std::int32_t{0}));
  // The offline room's clock is the game's unscaled clock: it runs with the frames.
  const double t0 = g.net->time();
  g.engine.runFrame();
  EXPECT_DOUBLE_EQ(g.net->time(), g.engine.time().unscaledTime());
  EXPECT_GT(g.net->time(), t0);
  EXPECT_EQ(server->stats().messagesIn, 0u);  // nothing went to the network
}

TEST_F(NetworkServiceTest, JoinRandomWithNoOpenRoomFailsWithTheEvent) {
  Game& g = addGame("A");
  g.net->connect();
  ASSERT_TRUE(pump([&] { return g.net->connected(); }));
  g.net->joinLobby();
  ASSERT_TRUE(pump([&] { return g.saw(RoomEvent::Kind::LobbyJoined); }));
  g.net->joinRandomRoom();
  // A failed random join is an answer from the server and leaves the game connected, so it can
  // create a room right after.
  ASSERT_TRUE(pump([&] { return g.saw(RoomEvent::Kind::RandomJoinFailed); }));
  EXPECT_FALSE(g.net->inRoom());
  // And a duplicate room name fails with its event.
  g.net->createRoom("dup");
  ASSERT_TRUE(pump([&] { return g.net->inRoom(); }));
  // The first game stays in "dup", which keeps the name taken while the second asks for it.
  Game& h = addGame("B");
  h.net->connect();
  ASSERT_TRUE(pump([&] { return h.net->connected(); }));
  h.net->createRoom("dup");
  ASSERT_TRUE(pump([&] { return h.saw(RoomEvent::Kind::CreateRoomFailed); }));
}

TEST_F(NetworkServiceTest, ARoomTheServerClosesIsLeftHereWithTheEventAndALeaveIsNoClosing) {
  // A leave asked for here is answered, and is no closing.
  Game& b = addGame("B");
  b.net->connect();
  ASSERT_TRUE(pump([&] { return b.net->connected(); }));
  b.net->createRoom("left");
  ASSERT_TRUE(pump([&] { return b.net->inRoom(); }));
  b.net->leaveRoom();
  b.net->createRoom("again");
  ASSERT_TRUE(pump([&] { return b.net->inRoom(); }));
  EXPECT_FALSE(b.saw(RoomEvent::Kind::RoomClosed));

  // A server that closes a room its creator has had to himself half a second.
  ServerOptions o;
  o.bindAddress = "127.0.0.1";
  o.port = 0;
  o.loneRoomSeconds = 0.5;
  std::string error;
  EmbeddedServer* closing = sim.serve(o, &error);
  ASSERT_TRUE(closing) << error;
  games.push_back(std::make_unique<Game>(contentRoot, closing->port(), false, sim.links()));
  Game& a = *games.back();
  a.net->setNickName("A");
  a.net->connect();
  ASSERT_TRUE(pump([&] { return a.net->connected(); }));
  a.net->createRoom("solo");
  ASSERT_TRUE(pump([&] { return a.net->inRoom(); }));
  ASSERT_TRUE(pump([&] { return a.saw(RoomEvent::Kind::RoomClosed); }, 30));
  EXPECT_FALSE(a.net->inRoom());
  EXPECT_TRUE(a.net->connected());
  EXPECT_TRUE(a.engine.log().contains("room service: the server closed the room 'solo'"));
  a.net->createRoom("solo");
  ASSERT_TRUE(pump([&] { return a.net->inRoom(); }));
}

TEST_F(NetworkServiceTest, TheClockStaysWithinFiveMillisecondsOfTheServerAndNeverRunsBackwards) {
  Game& g = addGame("A");
  g.net->connect();
  ASSERT_TRUE(pump([&] { return g.net->connected(); }));
  pump([] { return false; }, 0.5);  // the first samples
  double last = g.net->time();
  double worst = 0;
  for (const double until = sim.elapsed() + 1.5; sim.elapsed() < until;) {
    sim.step();
    g.engine.runFrame();
    const double before = server->clock();
    const double mine = g.net->time();
    const double after = server->clock();
    worst = std::max(worst, std::max(before - mine, mine - after));
    EXPECT_GE(mine, last);
    last = mine;
    sim.advance(0.002);
  }
  EXPECT_LT(worst, 0.005);
}

TEST(NetworkServiceLocalServer, AGameStartsAServerWhenNothingAnswersAndASecondGameFindsIt) {
  const fs::path root = writeContent();
  // On a network of its own nobody listens on the game's port; the server the first game
  // starts runs in that game's frames.
  testing::SteppedNetwork sim;
  const std::uint16_t port = ConnectionSettings{}.port;
  ASSERT_FALSE(sim.network->listening(port));
  Game first(root, port, true, sim.links());
  Game second(root, port, true, sim.links());
  first.net->connect();
  auto pump = [&](const std::function<bool()>& done) {
    for (double t = 0; t < 8 && !done(); t += testing::SteppedNetwork::kFrameSeconds) {
      first.engine.runFrame();
      second.engine.runFrame();
      sim.advance(testing::SteppedNetwork::kFrameSeconds);
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return first.net->connected(); }));
  EXPECT_NE(first.net->embeddedServer(), nullptr);
  second.net->connect();
  ASSERT_TRUE(pump([&] { return second.net->connected(); }));
  EXPECT_EQ(second.net->embeddedServer(), nullptr);
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(NetworkServiceLocalServer, OnTheLoopbackTheGameStartsItsServerWithoutWaitingForAnAnswer) {
  const fs::path root = writeContent();
  testing::SteppedNetwork sim;
  const std::uint16_t port = ConnectionSettings{}.port;
  Game game(root, port, true, sim.links());
  game.net->connect();
  // Started in connect() itself, before a single frame could have heard an answer.
  EXPECT_NE(game.net->embeddedServer(), nullptr);
  EXPECT_TRUE(sim.network->listening(port));
  EXPECT_TRUE(game.engine.log().contains("room service: started a room server in this game at 127.0.0.1:" +
                                         std::to_string(port)));
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(NetworkServiceLocalServer, AGameStartsItsOwnServerWhenTheOneHoldingThePortNeverAnswers) {
  const fs::path root = writeContent();
  testing::SteppedNetwork sim;
  const std::uint16_t port = ConnectionSettings{}.port;
  // An endpoint that holds the port and is never polled, so it answers nothing; it lets
  // go once the game has tried it.
  std::string error;
  auto silent = sim.network->listen("127.0.0.1", port, 1, &error, {});
  ASSERT_TRUE(silent) << error;
  Game game(root, port, true, sim.links());
  game.net->connect();
  EXPECT_EQ(game.net->embeddedServer(), nullptr);
  silent.reset();
  for (double t = 0; t < 15 && !game.net->connected(); t += testing::SteppedNetwork::kFrameSeconds) {
    game.engine.runFrame();
    sim.advance(testing::SteppedNetwork::kFrameSeconds);
  }
  EXPECT_TRUE(game.net->connected());
  EXPECT_NE(game.net->embeddedServer(), nullptr);
  EXPECT_TRUE(game.engine.log().contains("nothing answered at 127.0.0.1:" + std::to_string(port)));
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(NetworkServiceLocalServer, PortZeroStartsTheGamesOwnServerAtOnceOnAFreePortItsLogNames) {
  const fs::path root = writeContent();
  testing::SteppedNetwork sim;
  Game first(root, 0, true, sim.links());
  first.net->connect();
  // At once: no look for another server first, and no port picked and hoped free.
  ASSERT_NE(first.net->embeddedServer(), nullptr);
  const std::uint16_t port = first.net->embeddedServer()->port();
  EXPECT_NE(port, 0);
  EXPECT_TRUE(first.engine.log().contains("room service: started a room server in this game on port " +
                                          std::to_string(port)));
  EXPECT_FALSE(first.engine.log().contains("nothing answered"));
  Game second(root, port, true, sim.links());
  second.net->connect();
  for (double t = 0; t < 8 && !(first.net->connected() && second.net->connected());
       t += testing::SteppedNetwork::kFrameSeconds) {
    first.engine.runFrame();
    second.engine.runFrame();
    sim.advance(testing::SteppedNetwork::kFrameSeconds);
  }
  EXPECT_TRUE(first.net->connected());
  EXPECT_TRUE(second.net->connected());
  EXPECT_EQ(second.net->embeddedServer(), nullptr);
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(ConnectionSettingsServerOption, TakesHostAndPortAndAPortOfZeroOnlyAtALocalAddress) {
  struct Case {
    std::string option;
    bool taken;
    std::string address;
    std::uint16_t port;
    std::string error;  // part of it
  };
  const Case cases[] = {
      {"127.0.0.1:7400", true, "127.0.0.1", 7400, ""},
      {"127.0.0.1:0", true, "127.0.0.1", 0, ""},
      {"localhost:0", true, "localhost", 0, ""},
      {"example.org:7400", true, "example.org", 7400, ""},
      {"192.0.2.1:0", false, "127.0.0.1", ConnectionSettings::kDefaultPort, "needs a local address"},
      {"127.0.0.1:65536", false, "127.0.0.1", ConnectionSettings::kDefaultPort, "1..65535"},
      {"127.0.0.1:-1", false, "127.0.0.1", ConnectionSettings::kDefaultPort, "1..65535"},
      {"127.0.0.1", false, "127.0.0.1", ConnectionSettings::kDefaultPort, "HOST:PORT"},
  };
  for (const Case& c : cases) {
    ConnectionSettings s;
    std::string error;
    EXPECT_EQ(ConnectionSettings::applyServerOption(c.option, s, &error), c.taken) << c.option;
    EXPECT_EQ(s.address, c.address) << c.option;  // a refused option changes nothing
    EXPECT_EQ(s.port, c.port) << c.option;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.option << ": " << error;
  }
}

TEST_F(NetworkServiceTest, AGameIsMovedToTheShardThatHoldsTheRoomItJoins) {
  // Two more shards sharing one lobby; the fixture's own server stays out of it.
  auto lobby = std::make_shared<LocalLobby>();
  std::vector<EmbeddedServer*> shards;
  for (int i = 0; i < 2; ++i) {
    ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.lobby = lobby;
    std::string error;
    shards.push_back(sim.serve(o, &error));
    ASSERT_TRUE(shards.back()) << error;
  }
  auto gameAt = [&](const std::string& nick, std::uint16_t port) -> Game& {
    games.push_back(std::make_unique<Game>(contentRoot, port, false, sim.links()));
    games.back()->net->setNickName(nick);
    games.back()->net->connect();
    return *games.back();
  };
  Game& a = gameAt("A", shards[0]->port());
  Game& b = gameAt("B", shards[1]->port());
  ASSERT_TRUE(pump([&] { return a.net->connected() && b.net->connected(); }));
  a.net->createRoom("race");
  ASSERT_TRUE(pump([&] { return a.net->inRoom(); }));
  b.net->joinRandomRoom();
  ASSERT_TRUE(pump([&] { return b.net->inRoom() && a.net->playerCount() == 2; }));
  EXPECT_EQ(b.net->room()->name, "race");
  EXPECT_FALSE(b.saw(RoomEvent::Kind::Disconnected));
  EXPECT_FALSE(b.saw(RoomEvent::Kind::RandomJoinFailed));
  // The moved game plays on where it landed: its calls reach the room.
  for (Game* g : {&a, &b}) g->content->buildScene("Lobby");
  b.engine.findByName("Menu")->getComponent<NetworkIdentity>()->remoteCall("Hello", {std::int32_t{7}});
  auto* heard = a.engine.findByName("Menu")->getComponent<CallRecorder>().get();
  ASSERT_TRUE(pump([&] { return !heard->calls.empty(); }));
  EXPECT_EQ(heard->calls.front().sender, b.net->localActor());
}

TEST_F(NetworkServiceTest, GamesReachTheRoomListThroughThirtyPercentLoss) {
  // Each game talks to the server through a relay of its own that loses 30% of the
  // datagrams either way. The games are set up as the game is (a local address, with the
  // fallback server) and run their frames at a race's pace; an attempt that goes
  // unanswered, or a handshake the server gave up on, must not end the connecting. The
  // handshakes are the real transport's, so this one runs on UDP and the real clock.
  ServerOptions o;
  o.bindAddress = "127.0.0.1";
  o.port = 0;
  std::string error;
  auto realServer = EmbeddedServer::start(o, &error);
  ASSERT_TRUE(realServer) << error;
  constexpr unsigned kGames = 8;
  std::vector<std::unique_ptr<testing::LossyRelay>> relays;
  for (unsigned i = 0; i < kGames; ++i) {
    relays.push_back(std::make_unique<testing::LossyRelay>(realServer->port(), 0.3, i + 1));
    games.push_back(std::make_unique<Game>(contentRoot, relays.back()->port(), true));
    Game& g = *games.back();
    g.net->setNickName("lossy");
    g.net->addObserver([net = g.net.get()](const RoomEvent& e) {
      if (e.kind == RoomEvent::Kind::Connected) net->joinLobby();
    });
    g.net->connect();
  }
  auto allInLobby = [&] {
    return std::all_of(games.begin(), games.end(), [](const auto& g) { return g->net->inLobby(); });
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!allInLobby() && std::chrono::steady_clock::now() < until) {
    for (auto& g : games) g->engine.runFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::uint64_t passed = 0, dropped = 0;
  for (const auto& relay : relays) passed += relay->passed(), dropped += relay->dropped();
  std::printf("the relays passed %llu datagrams and dropped %llu\n", static_cast<unsigned long long>(passed),
              static_cast<unsigned long long>(dropped));
  for (std::size_t i = 0; i < games.size(); ++i) {
    const Game& g = *games[i];
    EXPECT_TRUE(g.net->inLobby()) << "game " << i << (g.net->connecting() ? " still connecting" : "")
                                  << (g.net->connected() ? " connected" : "");
    EXPECT_FALSE(g.saw(RoomEvent::Kind::Disconnected)) << "game " << i;
    EXPECT_EQ(g.net->embeddedServer(), nullptr) << "game " << i << " started a server of its own";
  }
}

}  // namespace
}  // namespace stuntline::net
