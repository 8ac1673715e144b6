// The lobby with the real interface template against the room server: several games in
// one test process, each with its own engine and room service, and the server, run in
// turn frame by frame in simulated time on a memory network.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "Game.hpp"
#include "multiplayer/BackToLobby.hpp"
#include "multiplayer/GameManager1.hpp"
#include "multiplayer/LobbyMenu.hpp"
#include "multiplayer/RoomJoiner.hpp"
#include "platform/net/EmbeddedServer.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/TextInputField.hpp"
#include "platform/ui/TextLabel.hpp"
#include "testing/SteppedNetwork.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;
using net::NetValue;

// One game at the menu, its lobby page open.
struct Peer {
  // Comes up as far as the lobby page and no further: nothing here waits for a connection. The
  // links come from the fixture's network, so all peers share one simulated clock and one memory
  // network.
  Peer(const fs::path& dir, const std::string& server, int n, const fs::path& content,
       net::NetworkLinks links) {
    GameOptions o;
    o.content = content;
    // A copy of the content folder takes the build's level scenes and sounds with it.
    if (!content.empty()) o.generated = STUNTLINE_TEST_GENERATED_DIR;
    o.headless = true;
    // The player name and other settings are stored here, so each peer needs a file of its own; n
    // is the number of peers made before this one.
    o.prefs = dir / ("prefs" + std::to_string(n) + ".db");
    o.logToStderr = false;
    o.server = server;
    o.network = std::move(links);
    game = std::make_unique<Game>(o);
    game->boot();
    frames(3);
    openLobby();
  }
  Engine& engine() { return game->engine(); }
  net::NetworkService& net() { return *engine().service<net::NetworkService>(); }
  // Looked up through this game's own engine, as several games live in one process. The instance
  // is dereferenced unchecked, so the menu scene has to be loaded.
  LobbyMenu& lobby() { return *LobbyMenu::statics(engine()).instance; }
  // Frames without the run's real-time pacing: the fixture waits on the service instead.
  void frames(int n) {
    for (int k = 0; k < n; ++k) engine().runFrame();
  }
  void openLobby() {
    UIManager1::statics(engine()).instance->multiPlayer();
    frames(1);
  }
  Handle<SceneObject> find(const std::string& name) { return engine().findByName(name); }
  // False for an object that is missing as well as for one hidden by itself or by a parent, so a
  // false result does not prove that the object exists.
  bool active(const std::string& name) {
    auto o = engine().findByName(name);
    return o && o->activeInHierarchy();
  }
  // Queues the click and runs the one frame that handles it. What needs an answer from the server
  // takes more than that, so tests pump() afterwards.
  void click(const std::string& name) {
    auto o = find(name);
    // A fatal assertion leaves only this helper: the test that called click() goes on after it.
    ASSERT_TRUE(o) << name << " is not shown";
    engine().service<InterfaceService>()->queueClick(*o->getComponent<Control>());
    frames(1);
  }
  void type(const std::string& text) { lobby().edtNickname->typeAll(text); }
  std::string status() { return lobby().messages->text; }
  // One entry for each row of the list, taken or not: a room of two gives two filled lines and
  // then empty strings.
  std::vector<std::string> playerLines() {
    std::vector<std::string> out;
    for (const auto& m : lobby().playerMenus)
      out.push_back(m->findChild("Text")->getComponent<TextLabel>()->text);
    return out;
  }
  // The "spawn" and "car" of the player at list position i, as this peer sees them.
  std::pair<int, int> slot(std::size_t i) {
    // Needs a joined room, and at() throws if the list has no player i; roomSettled() therefore
    // compares the player count before it asks.
    const auto& p = net().room()->players.at(i).properties;
    auto get = [&](const char* key) {
      const NetValue* v = net::findProperty(p, key);
      // -1 stands for a property that has not been set yet, as 0 is a real slot and a real car. A
      // property of another type than int32 makes std::get throw.
      return v ? std::get<std::int32_t>(*v) : -1;
    };
    return {get("spawn"), get("car")};
  }
  std::unique_ptr<Game> game;
};

class Lobby : public ::testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test's body, so the tests can use `server`
  // without checking it.
  void SetUp() override {
    // The folder's name depends only on the process, so tests run in one process share it;
    // clearing it keeps stored names from one test out of the next.
    fs::remove_all(dir);
    fs::create_directories(dir);
    net::ServerOptions o;
    o.bindAddress = "127.0.0.1";
    // Port 0 asks for any free port; addPeer() reads the one given from server->port().
    o.port = 0;
    std::string error;
    server = sim.serve(o, &error);
    ASSERT_TRUE(server) << error;
  }
  void TearDown() override {
    // The games go before their folder does, as their preference files are in it.
    peers.clear();
    fs::remove_all(dir);
  }
  // Without an address the peer goes to the fixture's server, which must still be there. The
  // reference returned stays good as more peers are added, since the vector holds pointers and
  // only those move.
  Peer& addPeer(std::optional<std::string> at = std::nullopt) {
    const std::string address = at ? *at : "127.0.0.1:" + std::to_string(server->port());
    peers.push_back(
        std::make_unique<Peer>(dir, address, static_cast<int>(peers.size()), content, sim.links()));
    return *peers.back();
  }
  // Runs a round of the server and a frame of every game until `done` holds (a few
  // seconds of simulated time at most).
  bool pump(const std::function<bool()>& done, double seconds = 5) {
    // A round is the server's step, a frame of each game, then the clock, so what a game sends is
    // handled by the server in the next round at the earliest. `done` is first asked after a whole
    // round, even if it held before, and then after each one, so it may also collect what it sees
    // on the way.
    for (double t = 0; t < seconds; t += net::testing::SteppedNetwork::kFrameSeconds) {
      sim.step();
      for (auto& p : peers) p->frames(1);
      sim.advance(net::testing::SteppedNetwork::kFrameSeconds);
      if (done()) return true;
    }
    return done();
  }
  // A game named `name` on the rooms page.
  Peer& enterLobby(const std::string& name) {
    // The name is typed as given, spaces included. The check below is an EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    Peer& p = addPeer();
    p.type(name);
    p.click("NicknameOK");
    EXPECT_TRUE(pump([&] { return p.active("RoomsPage"); })) << name << " did not reach the rooms page";
    return p;
  }
  // Every game of the room sees n players, each with both properties set.
  bool roomSettled(std::size_t n) {
    // Waits on the view of each game in a room, not just the host's, because properties reach the
    // games separately. Games outside a room are passed over.
    return pump([&] {
      for (auto& p : peers) {
        if (!p->net().inRoom()) continue;
        if (p->net().playerCount() != n) return false;
        for (std::size_t i = 0; i < n; ++i)
          if (p->slot(i).first < 0 || p->slot(i).second < 0) return false;
      }
      return true;
    });
  }

  // The shipped content with race track 2, an empty scene, in its build list; the games
  // added from here on use it.
  void addRaceTrack() {
    // Peers take `content` when they are constructed, so this has to come before the first
    // enterLobby() that needs the track. A second call in one test would throw, as fs::copy does
    // not replace existing files by default.
    content = dir / "content";
    fs::copy(STUNTLINE_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    std::ofstream(content / "scenes" / "LvlMultiplayer2.json") << "{ \"objects\": [] }\n";
    // Each kept name is written with a comma after it and the new track closes the list: A and B
    // become ["A", "B", "LvlMultiplayer2"]. Leaving the track out of the loop keeps it from being
    // listed twice if the shipped list has it.
    std::string json = "{\"scenes\": [";
    for (const auto& name : SceneManager::readBuildList(STUNTLINE_TEST_CONTENT_DIR))
      if (name != "LvlMultiplayer2") json += "\"" + name + "\", ";
    std::ofstream(content / "scenes" / "build.json") << json << "\"LvlMultiplayer2\"]}\n";
  }

  // The process number keeps test processes running at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("stuntline-lobby-" + std::to_string(::getpid()));
  fs::path content;
  // Declared before `peers`, so it is destroyed after them: the games hold links into this
  // network.
  net::testing::SteppedNetwork sim;
  // Null once a test has closed the server through `sim`; from then on addPeer() needs an address.
  net::EmbeddedServer* server = nullptr;
  std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(Lobby, AFirstStartWithAnEmptyNameRidesAsAStoredGuest) {
  Peer& p = addPeer();
  EXPECT_TRUE(p.active("NickPage"));
  EXPECT_EQ(p.status(), "");
  p.click("NicknameOK");
  EXPECT_EQ(p.status(), "Connecting...");
  ASSERT_TRUE(pump([&] { return p.active("RoomsPage"); }));
  const std::string nick = p.net().nickName();
  ASSERT_EQ(nick.rfind("Guest", 0), 0u) << nick;
  // The digits start after the five letters of "Guest"; stoi throws if none follow.
  const int n = std::stoi(nick.substr(5));
  EXPECT_GE(n, 1);
  EXPECT_LT(n, 9999);
  // The round trip rules out leading zeros and trailing characters: "Guest07" would give 7 and
  // then "7", which is not "07".
  EXPECT_EQ(std::to_string(n), nick.substr(5));
  EXPECT_EQ(p.engine().preferences().getString("playerName"), nick);
  EXPECT_FALSE(p.active("NickPage"));
  EXPECT_FALSE(p.active("LobbyMessages"));
}

TEST_F(Lobby, AStoredNameWithoutAConnectionShowsTheNicknamePageWithTheName) {
  Peer& p = addPeer();
  // The game has already booted without a stored name, so the name is put in the preferences first
  // and the menu scene is then loaded again to pick it up.
  p.engine().preferences().setString("playerName", "Rider");
  p.game->scenes().loadNow("StartScene");
  p.frames(3);
  p.openLobby();
  EXPECT_EQ(p.net().nickName(), "Rider");
  EXPECT_EQ(p.status(), "");
  EXPECT_TRUE(p.active("NickPage"));
  // The field holds the name, so going on keeps it rather than storing an empty one.
  p.click("NicknameOK");
  ASSERT_TRUE(pump([&] { return p.active("RoomsPage"); }));
  EXPECT_EQ(p.engine().preferences().getString("playerName"), "Rider");
}

TEST_F(Lobby, SpawnSlotsFollowJoinOrderAndCloseUpWhenAPlayerLeaves) {
  // The spaces around this name and Cy's are typed on purpose: the player lines below expect them
  // trimmed.
  Peer& a = enterLobby("  Ann ");
  a.click("CreateRoom");
  EXPECT_EQ(a.status(), "Creating your room...");
  ASSERT_TRUE(pump([&] { return a.active("RoomPage"); }));
  Peer& b = enterLobby("Bob");
  b.click("JoinRandom");
  // Bob has to be in the room before Cy asks to join, or the join order, and with it the expected
  // slots, would not be fixed.
  ASSERT_TRUE(pump([&] { return b.net().playerCount() == 2; }));
  Peer& c = enterLobby("Cy  ");
  c.click("JoinRandom");
  ASSERT_TRUE(roomSettled(3));
  for (auto* p : {&a, &b, &c}) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(p->slot(i).first, static_cast<int>(i));
    EXPECT_EQ(p->playerLines(),
              (std::vector<std::string>{"Player 1:Ann", "Player 2:Bob", "Player 3:Cy", ""}));
  }
  EXPECT_EQ(a.engine().preferences().getInt("totalPlayer"), 3);
  EXPECT_TRUE(a.active("Start"));
  EXPECT_FALSE(b.active("Start"));

  // Both start at car 0: Ann steps on to 1, and Cy steps back past the start to 3, the last of
  // four cars.
  a.click("NextCar");
  c.click("PreviousCar");
  ASSERT_TRUE(pump([&] { return a.slot(0).second == 1 && a.slot(2).second == 3; }));
  // With Bob gone Cy moves from list position 2 to 1 and his spawn from 2 to 1, while his car
  // stays 3. The wait covers Ann's view and Cy's own, which may change in different frames.
  b.click("LeaveRoom");
  ASSERT_TRUE(
      pump([&] { return a.net().playerCount() == 2 && a.slot(1).first == 1 && c.slot(1).first == 1; }));
  for (auto* p : {&a, &c}) {
    EXPECT_EQ(p->slot(0), std::make_pair(0, 1));
    EXPECT_EQ(p->slot(1), std::make_pair(1, 3));
    EXPECT_EQ(p->playerLines(), (std::vector<std::string>{"Player 1:Ann", "Player 2:Cy", "", ""}));
  }
  // Start is expected to be hidden after the departure although two players remain; with three it
  // was shown.
  EXPECT_FALSE(a.active("Start"));
  EXPECT_TRUE(b.active("RoomsPage"));
  EXPECT_FALSE(b.net().inRoom());
}

TEST_F(Lobby, ARoomButtonJoinsTheRoomItNamesAndNeverStaysShown) {
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  // Ann's room needs no wait of its own: enterLobby() pumps every game, so her request goes
  // through while Bob connects.
  Peer& b = enterLobby("Bob");
  ASSERT_FALSE(b.lobby().roomButtons.empty());
  RoomJoiner& button = *b.lobby().roomButtons.front();
  // Shown by force, the button has to hide itself again within one frame.
  button.object().setActive(true);
  b.frames(1);
  EXPECT_FALSE(button.object().activeSelf());
  // Set and joined by direct calls, since a hidden button cannot be clicked. The room bears its
  // creator's nickname.
  button.setRoomName("Ann");
  button.Join();
  ASSERT_TRUE(roomSettled(2));
  EXPECT_EQ(b.net().room()->name, "Ann");
  EXPECT_TRUE(b.active("RoomPage"));
}

TEST_F(Lobby, CarsAndTracksWrapAndATrackChangeShowsOnEveryPeer) {
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  Peer& b = enterLobby("Bob");
  b.click("JoinRandom");
  ASSERT_TRUE(roomSettled(2));
  LobbyMenu& lobby = a.lobby();
  const int cars = static_cast<int>(lobby.carTextures.size());
  const int tracks = static_cast<int>(lobby.trackTextures.size());
  // With a single car or track the first and the last would be the same, and wrapping could not be
  // told from standing still.
  ASSERT_GT(cars, 1);
  ASSERT_GT(tracks, 1);

  a.click("PreviousCar");
  EXPECT_EQ(lobby.carIndex, cars - 1);
  EXPECT_EQ(lobby.carSprite->texture.path, lobby.carTextures.back().path);
  a.click("NextCar");
  EXPECT_EQ(lobby.carIndex, 0);
  ASSERT_TRUE(pump([&] { return b.slot(0).second == 0; }));

  // From track 0 back to the last one, then Bob's step forward wraps to 0 again. The game that
  // clicks shows the change at once; the other gets it over the network and is waited for.
  a.click("PreviousTrack");
  EXPECT_EQ(lobby.trackIndex, tracks - 1);
  ASSERT_TRUE(pump([&] { return b.lobby().trackIndex == tracks - 1; }));
  EXPECT_EQ(b.lobby().trackSprite->texture.path, lobby.trackTextures.back().path);
  // Bob did not create the room: changing the track is open to guests too, unlike starting the
  // race.
  b.click("NextTrack");
  EXPECT_EQ(b.lobby().trackIndex, 0);
  ASSERT_TRUE(pump([&] { return a.lobby().trackIndex == 0; }));
  EXPECT_EQ(lobby.trackSprite->texture.path, lobby.trackTextures.front().path);
}

TEST_F(Lobby, TheRaceTrackIsAlwaysDrawnFromK) {
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  ASSERT_TRUE(roomSettled(1));
  a.lobby().k = {2, 3};
  // The track on show is 0, which is not in k, so a draw that followed the shown track would turn
  // up in drawn[0].
  a.lobby().UpdateTrack(0);
  // Without the race tracks in the build list each start only draws (and is logged); a
  // start that loads a track would hold the next ones off while it loads.
  auto* scenes = a.engine().service<SceneManager>();
  std::vector<std::string> menusOnly;
  for (const auto& name : scenes->buildList())
    if (name.rfind("LvlMultiplayer", 0) != 0) menusOnly.push_back(name);
  scenes->setBuildList(menusOnly);
  a.engine().log().clear();
  // If both tracks are equally likely, 40 draws miss one of them with a chance of 2 in 2^40, so
  // the two checks for at least one draw do not fail by bad luck in practice.
  for (int i = 0; i < 40; ++i) a.lobby().CallLoadRace();
  int drawn[4] = {};
  // The prefix "LoadRace LvlMultiplayer" is 23 characters long, so the number starts at 23:
  // "LoadRace LvlMultiplayer2" counts in drawn[2]. The sum of 40 below then shows that each call
  // logged one track.
  for (const auto& line : a.engine().log().lines())
    if (line.rfind("LoadRace LvlMultiplayer", 0) == 0) ++drawn[std::stoi(line.substr(23))];
  EXPECT_EQ(drawn[0] + drawn[1], 0);
  EXPECT_GT(drawn[2], 0);
  EXPECT_GT(drawn[3], 0);
  EXPECT_EQ(drawn[2] + drawn[3], 40);
}

TEST_F(Lobby, StartingTheRaceLoadsTheDrawnTrackOnEveryPeer) {
  // Has to come before the games are made, as they take the content folder at construction.
  addRaceTrack();
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  Peer& b = enterLobby("Bob");
  b.click("JoinRandom");
  ASSERT_TRUE(roomSettled(2));
  // A list of one makes the draw certain, and setting it on both games makes it so whichever of
  // them draws.
  for (auto* p : {&a, &b}) p->lobby().k = {2};
  a.click("Start");
  ASSERT_TRUE(pump([&] {
    return a.game->scenes().currentName() == "LvlMultiplayer2" &&
           b.game->scenes().currentName() == "LvlMultiplayer2";
  }));
  for (auto* p : {&a, &b}) {
    // Two ways of counting: track number 2 is stored as it is, while currentLevel is expected to
    // be 1.
    EXPECT_EQ(p->engine().preferences().getInt("LvlMultiplayerNo"), 2);
    EXPECT_EQ(UIManager1::statics(p->engine()).currentLevel, 1);
    EXPECT_FALSE(UIManager1::statics(p->engine()).instance->Multiplayer->activeSelf());
    EXPECT_TRUE(p->net().inRoom());
  }
  // The loading sequence runs on the lobby, whose page is hidden: it still opens play.
  ASSERT_TRUE(pump([&] { return a.active("InGamePanel") && b.active("InGamePanel"); }));
  EXPECT_TRUE(UIManager1::statics(b.engine()).isGameStart);
}

TEST_F(Lobby, ARaceStartedFromTheRoomCountsDownOnEveryPeerWithEachRiderInHisSlot) {
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  Peer& b = enterLobby("Bob");
  b.click("JoinRandom");
  ASSERT_TRUE(roomSettled(2));
  // Track 1 comes from the shipped build list, so this test needs no addRaceTrack().
  for (auto* p : {&a, &b}) p->lobby().k = {1};
  a.click("Start");
  // There may be no race manager until the race scene has loaded, so a null instance means not
  // racing yet.
  auto racing = [](Peer& p) {
    const NetRaceManager* race = NetRaceManager::instance(p.engine());
    return race && race->state == RaceState::RACING;
  };
  // Loading and the countdown together get 15 simulated seconds in place of pump()'s usual 5.
  ASSERT_TRUE(pump([&] { return racing(a) && racing(b); }, 15));
  EXPECT_EQ(NetRaceManager::instance(a.engine())->loadedPlayers, 2);
  // The slots follow the join order: Ann made the room and has 0, Bob came second and has 1.
  EXPECT_EQ(GameManager1::instance(a.engine())->slot, 0u);
  EXPECT_EQ(GameManager1::instance(b.engine())->slot, 1u);
  EXPECT_EQ(a.engine().findAllByTag("Player").size(), 2u) << "one's own bike and the other's";
  EXPECT_EQ(b.engine().findAllByTag("Player").size(), 2u);
}

TEST_F(Lobby, RemoteCallsWithBadArgumentsOrSendersAreRefused) {
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  ASSERT_TRUE(roomSettled(1));
  LobbyMenu& lobby = a.lobby();
  const auto tracks = static_cast<std::int32_t>(lobby.trackTextures.size());
  // Starts from track 1 rather than 0, so that a refused call that reset the index to 0 would be
  // noticed.
  lobby.UpdateTrack(1);
  const std::string picture = lobby.trackSprite->texture.path;
  struct Case {
    std::string name;
    std::vector<NetValue> args;
    std::int32_t sender;
    std::string refusal;
  };
  // Track indexes run from 0 to tracks - 1, so `tracks` itself is the first one refused. In the
  // last case track 1 is a good one, so the refusal can only come from the sender, 7, not being
  // the host.
  const Case cases[] = {
      {"UpdateTrack", {tracks}, 1, "track " + std::to_string(tracks) + " is outside"},
      {"UpdateTrack", {std::int32_t{-1}}, 1, "track -1 is outside"},
      {"UpdateTrack", {std::string("1")}, 1, "argument is string \"1\", wanted an int"},
      {"UpdateTrack", {}, 1, "0 arguments"},
      {"LoadRace", {std::int32_t{9}}, 1, "no race track 9"},
      {"LoadRace", {std::int32_t{1}}, 7, "only the room host starts the race"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so a refusal logged by an earlier one cannot satisfy the check. The
    // call itself returns true even when refused: the name was recognised.
    a.engine().log().clear();
    EXPECT_TRUE(lobby.onRemoteCall(c.name, net::RemoteArgs(c.args), {c.sender, false}));
    EXPECT_TRUE(a.engine().log().contains("refused: " + c.refusal)) << c.name << " " << c.refusal;
    EXPECT_FALSE(a.engine().log().contains("LoadRace LvlMultiplayer"));
    EXPECT_EQ(lobby.trackIndex, 1);
    EXPECT_EQ(lobby.trackSprite->texture.path, picture);
  }
  // Once away from the menu (a race scene), the host's start comes too late.
  a.game->scenes().loadNow("Main");
  a.engine().log().clear();
  // The track is good and the sender is the real host, which leaves the scene as the only reason
  // to refuse.
  EXPECT_TRUE(
      lobby.onRemoteCall("LoadRace", net::RemoteArgs({std::int32_t{1}}), {a.net().hostActor(), false}));
  EXPECT_TRUE(a.engine().log().contains("refused: a race is already under way"));
  EXPECT_FALSE(a.engine().log().contains("LoadRace LvlMultiplayer"));
}

TEST_F(Lobby, AFailedRoomCreationSaysWhyAndLeavesBackWorking) {
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  // The first room must exist before the second game asks for one of the same name, otherwise
  // either of them could be the one refused.
  ASSERT_TRUE(pump([&] { return a.net().inRoom(); }));
  Peer& b = enterLobby("Ann");
  b.click("CreateRoom");
  // Waits for any change from the progress text, not for the expected one, so a wrong message
  // shows up in the comparison below instead of as a timeout.
  ASSERT_TRUE(pump([&] { return b.status() != "Creating your room..."; }));
  EXPECT_EQ(b.status(), "Could not create the room: an open room is already named 'Ann'");
  EXPECT_TRUE(b.active("LobbyMessages"));
  EXPECT_TRUE(b.active("RoomsPage"));
  b.click("LobbyBack");
  EXPECT_TRUE(b.active("HomePanel"));
  EXPECT_FALSE(b.active("MultiplayerPanel"));
}

TEST_F(Lobby, AConnectionThatFailsOrDropsSaysWhyOnTheNicknamePage) {
  struct Case {
    std::string what;
    // Each of these brings a game to the point of failure and returns it. The order of the cases
    // matters: the second takes the server away, and enterLobby() cannot be used after that.
    std::function<Peer&()> fail;
    std::string status;
    std::string retrying;  // the status between two tries to connect, if there are tries
  };
  const Case cases[] = {
      // An address of the documentation range: nothing there answers, and it is not
      // local, so the game starts no server of its own.
      {"never answered",
       [&]() -> Peer& {
         Peer& a = addPeer("192.0.2.1:7350");
         a.type("Ann");
         a.click("NicknameOK");
         EXPECT_EQ(a.status(), "Connecting...");
         return a;
       },
       "Could not reach the room service (no answer after 5 tries); press OK to try again",
       "Connecting... no answer (try 1 of 5); trying again in 0.5 s"},
      {"dropped in a room",
       [&]() -> Peer& {
         Peer& a = enterLobby("Ann");
         a.click("CreateRoom");
         EXPECT_TRUE(pump([&] { return a.active("RoomPage"); }));
         sim.close(server);
         server = nullptr;
         return a;
       },
       "Connection lost (server closed the connection)", ""},
  };
  for (const auto& c : cases) {
    Peer& a = c.fail();
    bool sawRetrying = false;
    ASSERT_TRUE(pump(
        [&] {
          // The retry text shows only between two tries, so it is looked for in every round;
          // checking after the wait would find the final message instead.
          sawRetrying = sawRetrying || (!c.retrying.empty() && a.status() == c.retrying);
          return !a.net().connecting() && !a.net().connected();
        },
        40))
        << c.what;
    // Checked both ways: the unreachable address must show the retry text, and the dropped
    // connection, which has none, leaves the flag false.
    EXPECT_EQ(sawRetrying, !c.retrying.empty()) << c.what;
    // Gives the lobby time to react to the lost connection and put up its message before the
    // status is read.
    a.frames(2);
    EXPECT_EQ(a.status(), c.status) << c.what;
    EXPECT_TRUE(a.active("LobbyMessages")) << c.what;
    EXPECT_TRUE(a.active("NickPage")) << c.what;
    EXPECT_FALSE(a.active("RoomPage")) << c.what;
    a.click("LobbyBack");
    EXPECT_TRUE(a.active("HomePanel")) << c.what;
  }
}

TEST_F(Lobby, ConfirmingANameWhileConnectedGoesOnToTheLobby) {
  Peer& a = enterLobby("Ann");
  // The game is still connected here, so OK has to lead back to the rooms page with the new name.
  a.click("ChangeName");
  EXPECT_TRUE(a.active("NickPage"));
  a.type("Annie");
  a.click("NicknameOK");
  ASSERT_TRUE(pump([&] { return a.active("RoomsPage"); }));
  EXPECT_EQ(a.net().nickName(), "Annie");
  EXPECT_EQ(a.engine().preferences().getString("playerName"), "Annie");
}

TEST_F(Lobby, ANameTypedWithDirectionOrZeroWidthCharactersGoesOnWithoutThem) {
  // Each pair is what is typed and the nickname expected; an empty nickname means that nothing is
  // left and a guest name is wanted.
  const struct {
    std::string typed, nick;
  } cases[] = {
      {"\u202Ereversed", "reversed"},    // right-to-left override
      {"Ann\u2066a\u2069", "Anna"},      // a left-to-right isolate around a letter
      {"\u200FBob\u200E", "Bob"},        // right-to-left and left-to-right marks
      {"\u061CCy", "Cy"},                // the Arabic letter mark
      {"D\u200Bo\u200C\u200Dt", "Dot"},  // zero-width space, non-joiner and joiner
      {"\uFEFFEve\u2060", "Eve"},        // byte order mark and word joiner
      {"\u202A\u202B\u202C\u202D", ""},  // nothing that draws: a guest name instead
  };
  // The host stays in his room through all the cases and is the witness for how each name looks to
  // another player.
  Peer& host = enterLobby("Host");
  host.click("CreateRoom");
  ASSERT_TRUE(pump([&] { return host.active("RoomPage"); }));
  Peer& p = enterLobby("Rider");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    p.click("ChangeName");
    p.type(c.typed);
    p.click("NicknameOK");
    ASSERT_TRUE(pump([&] { return p.active("RoomsPage"); }));
    const std::string nick = p.net().nickName();
    if (c.nick.empty())
      EXPECT_EQ(nick.rfind("Guest", 0), 0u) << nick;
    else
      EXPECT_EQ(nick, c.nick);
    EXPECT_EQ(p.engine().preferences().getString("playerName"), nick);
    // The room the name is taken into shows it as it went on.
    p.click("JoinRandom");
    ASSERT_TRUE(roomSettled(2));
    // The rider joins second, so he is in row 1: the isolate case is typed with two hidden
    // characters and shows as "Player 2:Anna".
    EXPECT_EQ(host.playerLines()[1], "Player 2:" + nick);
    p.click("LeaveRoom");
    // The next case starts from here: the host must be alone again for roomSettled(2) to mean a
    // new join, and the rider back on the page that has ChangeName.
    ASSERT_TRUE(pump([&] { return host.net().playerCount() == 1 && p.active("RoomsPage"); }));
  }
}

TEST_F(Lobby, LeavingFromARaceSceneComesBackToTheLobbyPageOfTheMenu) {
  Peer& a = enterLobby("Ann");
  a.click("CreateRoom");
  ASSERT_TRUE(pump([&] { return a.active("RoomPage"); }));
  // A scene other than the menu stands in for a race track.
  a.game->scenes().loadNow("Main");
  a.frames(2);
  // Called from outside the menu, so it has to leave the room, load the menu scene and open the
  // lobby there, rather than stop at the home panel.
  backToLobby(a.engine());
  ASSERT_TRUE(pump([&] { return a.game->scenes().currentName() == "StartScene" && a.active("RoomsPage"); }));
  EXPECT_FALSE(a.net().inRoom());
  EXPECT_TRUE(a.active("MultiplayerPanel"));
  EXPECT_FALSE(a.active("HomePanel"));
  EXPECT_FALSE(a.active("RoomPage"));
  // Being on the page and being in the service's lobby are separate states; the second is waited
  // for before another room is asked for.
  ASSERT_TRUE(pump([&] { return a.net().inLobby(); }));
  EXPECT_EQ(a.engine().preferences().getString("playerName"), "Ann");
  // The new room is again named "Ann", which would be refused if the room just left were still
  // open.
  a.click("CreateRoom");
  ASSERT_TRUE(pump([&] { return a.active("RoomPage"); }));
}

}  // namespace
}  // namespace stuntline
