// Two games in one process racing each other through a room server, the three run in
// turn frame by frame in simulated time on a memory network: both
// load the track, count down together, and each sees the other's bike follow its owner,
// the other's progress (as his own trigger measured it) in its second bar and the other's
// crash. A peer cannot speak for
// another's bike, nor start the countdown unless it is the room host.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "RaceLab.hpp"
#include "multiplayer/FinishClaim.hpp"
#include "multiplayer/NetBikeSync.hpp"
#include "multiplayer/RiderNameTag.hpp"
#include "platform/net/EmbeddedServer.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/render/Camera.hpp"
#include "testing/HandlingFiles.hpp"
#include "testing/SteppedNetwork.hpp"
#include "track/CheckPointManager.hpp"

namespace stuntline {
namespace {

using testing::RaceLab;

class TwoRiders : public ::testing::Test {
 protected:
  void SetUp() override {
    net::ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    std::string error;
    server = sim.serve(o, &error);
    ASSERT_TRUE(server) << error;
    const std::string at = "127.0.0.1:" + std::to_string(server->port());
    host = std::make_unique<RaceLab>(at, sim.links());
    guest = std::make_unique<RaceLab>(at, sim.links());
  }
  // Runs a round of the server and a frame of both games until `done` holds; false after
  // `seconds` of simulated time. Each game keeps to the stepped clock as a connected
  // headless game keeps to the real one, so a round moves it on by a frame.
  bool pump(const std::function<bool()>& done, double seconds = 30) {
    for (const double until = sim.elapsed() + seconds; sim.elapsed() < until;) {
      const double before = sim.elapsed();
      sim.step();
      host->frames(1);
      guest->frames(1);
      if (sim.elapsed() == before) sim.advance(net::testing::SteppedNetwork::kFrameSeconds);
      if (done()) return true;
    }
    return false;
  }
  // The other rider's bike as `lab` sees it.
  static BikeController* copyIn(RaceLab& lab) {
    for (const auto& o : lab.engine().findAllByTag("Player"))
      if (auto id = o->getComponent<net::NetworkIdentity>(); id && !id->isMine())
        return o->getComponent<BikeController>().tryGet();
    return nullptr;
  }
  // Both in one room, the host in slot 0 and the guest in slot 1, each with his bike
  // choice seen by the other.
  void join(int hostCar = 0, int guestCar = 0) {
    host->net().setNickName("Ann");
    guest->net().setNickName("Bob");
    host->net().connect();
    guest->net().connect();
    ASSERT_TRUE(pump([&] { return host->net().connected() && guest->net().connected(); }));
    host->net().createRoom("Ann");
    ASSERT_TRUE(pump([&] { return host->net().inRoom(); }));
    guest->net().joinRoom("Ann");
    ASSERT_TRUE(pump([&] { return host->net().playerCount() == 2 && guest->net().playerCount() == 2; }));
    host->net().setPlayerProperties(host->net().localActor(), {{"spawn", 0}, {"car", hostCar}});
    guest->net().setPlayerProperties(guest->net().localActor(), {{"spawn", 1}, {"car", guestCar}});
    auto seen = [](RaceLab& by, RaceLab& of, int car) {
      const auto* p = by.net().player(of.net().localActor());
      const net::NetValue* v = p ? net::findProperty(p->properties, "car") : nullptr;
      return p && net::findProperty(p->properties, "spawn") && v && *v == net::NetValue(car);
    };
    ASSERT_TRUE(pump([&] {
      return seen(*guest, *guest, guestCar) && seen(*host, *guest, guestCar) && seen(*host, *host, hostCar) &&
             seen(*guest, *host, hostCar);
    }));
  }
  // The lab's own bike put down just before the finish gate, as if ridden there, and its
  // rider touching the gate.
  static void rideToFinish(RaceLab& lab) {
    SceneObject& finish = *lab.engine().findByTag("Finish");
    const Vec3 offset =
        finish.transform().position() - lab.bike().body->transform().position() + Vec3(-3, 0, 0);
    for (const auto& body : lab.bike().object().getComponentsInChildren<RigidBody>())
      body->setPose(body->object().transform().position() + offset, body->object().transform().rotation());
    lab.frames(2);
    lab.rider().onTriggerEntry(RaceLab::touching(finish));
  }
  void joinAndRace(int hostCar = 0, int guestCar = 0) {
    join(hostCar, guestCar);
    host->net().loadScene("LvlMultiplayer1");
    guest->net().loadScene("LvlMultiplayer1");
    ASSERT_TRUE(pump([&] { return copyIn(*host) && copyIn(*guest); }));
  }

  net::testing::SteppedNetwork sim;
  net::EmbeddedServer* server = nullptr;
  std::unique_ptr<RaceLab> host, guest;
};

TEST_F(TwoRiders, BothCountDownTogetherAndEachSeesTheOtherRideFillHisBarAndCrash) {
  joinAndRace();
  EXPECT_EQ(guest->level().slot, 1u);
  EXPECT_FALSE(copyIn(*guest)->isControllable) << "a copy is not made controllable";
  ASSERT_TRUE(pump([&] { return host->race().state == RaceState::COUNTDOWN; }));
  EXPECT_EQ(host->race().loadedPlayers, 2);
  ASSERT_TRUE(pump([&] { return guest->race().state == RaceState::COUNTDOWN; }));
  EXPECT_DOUBLE_EQ(guest->race().startTimestamp, host->race().startTimestamp);
  ASSERT_TRUE(pump([&] { return host->status() == "GO!" && guest->status() == "GO!"; }));

  // The host rides off; the guest's copy of his bike follows it.
  UIManager1::statics(host->engine()).isGameStart = true;
  host->menu().bAccelrate = true;
  const float start = host->bike().body->transform().position().x;
  ASSERT_TRUE(pump([&] { return host->bike().body->transform().position().x > start + 15; }));
  BikeController& seen = *copyIn(*guest);
  ASSERT_TRUE(pump([&] {
    return std::abs(seen.body->transform().position().x - host->bike().body->transform().position().x) < 1.5f;
  }));
  EXPECT_TRUE(seen.input.accelerate) << "the copy rides with its owner's inputs";
  EXPECT_LT(glm::distance(seen.tempPosition, seen.hipsPosition->transform().position()), 0.5f)
      << "the copy's rider sits on its seat";
  // Over the copy stands its rider's name, on the screen above it; none over one's own bike.
  const auto tag = seen.object().getComponent<RiderNameTag>()->label();
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->text, "Ann");
  EXPECT_TRUE(tag->object().activeSelf());
  const auto camera = guest->engine().findByTag("MainCamera")->getComponent<Camera>();
  // It stands over the rider's seat (not the frame's origin, which is behind the rider).
  const RiderNameTag& nameTag = *seen.object().getComponent<RiderNameTag>();
  ASSERT_TRUE(nameTag.follow);
  EXPECT_EQ(nameTag.follow->name(), "Seat");
  const auto over = screenPointOf(camera->view(), {1920, 1080},
                                  nameTag.follow->transform().position() + Vec3(0, nameTag.height, 0));
  ASSERT_TRUE(over);
  EXPECT_NEAR(tag->object().transform().position().x, over->x, 1);
  EXPECT_NEAR(tag->object().transform().position().y, over->y, 1);
  EXPECT_FALSE(host->bike().object().getComponent<RiderNameTag>()->label());
  const Slider& bar = *guest->rider().trackSlider[1];
  EXPECT_TRUE(bar.object().activeSelf());
  EXPECT_GT(bar.value(), 10) << "the guest sees the host's progress";

  // The host's copy passing a checkpoint on the guest's screen is no checkpoint of the guest.
  SceneObject& gate = *guest->engine().findAllByTag("CheckPoint").front();
  gate.getComponent<CheckPointManager>()->onTriggerEntry(RaceLab::touching(*seen.bodyTrigger));
  EXPECT_FALSE(guest->level().isCheckPointCleard);

  // A guest cannot crash the host's bike for him, nor restart the countdown.
  seen.bodyTrigger->getComponent<net::NetworkIdentity>()->remoteCall("PlayerDeath");
  guest->race().object().getComponent<net::NetworkIdentity>()->remoteCall("StartCountdown",
                                                                          {guest->net().time() + 4.0});
  ASSERT_TRUE(pump([&] { return host->logged("race: dropped the remote call 'StartCountdown'"); }));
  EXPECT_TRUE(host->logged("race: dropped the remote call 'PlayerDeath'"));
  EXPECT_FALSE(host->bike().characterRagdoll->activeSelf());
  EXPECT_EQ(host->race().state, RaceState::RACING);

  // The guest crashes: both show his ragdoll.
  SceneObject& wall = *guest->engine().createObject("wall");
  guest->rider().onTriggerEntry(RaceLab::touching(wall));
  BikeController& crashed = *copyIn(*host);
  ASSERT_TRUE(pump([&] { return crashed.characterRagdoll->activeSelf(); }));
  EXPECT_FALSE(crashed.character->activeSelf());
  EXPECT_TRUE(guest->bike().characterRagdoll->activeSelf());
}

TEST_F(TwoRiders, TheOtherRidersBarShowsTheProgressHisOwnTriggerMeasuredCarriedInHisBikeState) {
  joinAndRace();
  ASSERT_TRUE(pump([&] { return host->status() == "GO!" && guest->status() == "GO!"; }));
  UIManager1::statics(host->engine()).isGameStart = true;
  host->menu().bAccelrate = true;
  const float start = host->bike().body->transform().position().x;
  ASSERT_TRUE(pump([&] { return host->bike().body->transform().position().x > start + 15; }));
  host->menu().bAccelrate = false;

  // On the host's screen alone the finish now hangs 30 m over his rider: he measures
  // himself close to it. The guest's bar shows that measurement (against the guest's own
  // track length), not what the guest would measure from his copy of the host's bike,
  // which is still far from the guest's finish.
  BodyTrigger1& hostRider = host->rider();
  SceneObject& finish = *hostRider.finishobject;
  finish.transform().setPosition(hostRider.transform().position() + Vec3(0, 30, 0));
  const float guestTotal = BodyTrigger1::totaldistance(guest->engine());
  ASSERT_GT(guestTotal, 100) << "the track is long enough to tell the two measurements apart";
  const Slider& bar = *guest->rider().trackSlider[1];
  ASSERT_TRUE(pump([&] {
    return hostRider.coverdistance < 40 && std::abs(bar.value() - (guestTotal - hostRider.coverdistance)) < 2;
  })) << "bar "
      << bar.value() << ", the host's distance to his finish " << hostRider.coverdistance;
  const auto* sync = copyIn(*guest)->object().getComponent<NetBikeSync>().tryGet();
  ASSERT_TRUE(sync && sync->riderToFinish);
  EXPECT_NEAR(*sync->riderToFinish, hostRider.coverdistance, 2);
}

TEST_F(TwoRiders, EachRidersBikeIsDrawnOnBothScreensAsHeChoseItInTheRoom) {
  // Both garages chose the fourth bike; in the room the host picked the first, the guest
  // the third.
  host->engine().preferences().setInt("selected", 3);
  guest->engine().preferences().setInt("selected", 3);
  joinAndRace(0, 2);
  EXPECT_EQ(RaceLab::dressOf(host->bike()), RaceLab::garageBike(0));
  EXPECT_EQ(RaceLab::dressOf(*copyIn(*host)), RaceLab::garageBike(2)) << "the guest's bike, seen by the host";
  EXPECT_EQ(RaceLab::dressOf(guest->bike()), RaceLab::garageBike(2));
  EXPECT_EQ(RaceLab::dressOf(*copyIn(*guest)), RaceLab::garageBike(0))
      << "the host's bike, seen by the guest";
  // And each rides, on both screens, with the handling of his bike's file.
  using testing::handlingFile;
  EXPECT_EQ(host->bike().handling(), handlingFile(0));
  EXPECT_EQ(copyIn(*host)->handling(), handlingFile(2)) << "the guest's bike, seen by the host";
  EXPECT_EQ(guest->bike().handling(), handlingFile(2));
  EXPECT_EQ(copyIn(*guest)->handling(), handlingFile(0)) << "the host's bike, seen by the guest";

  // A choice that reaches a game after the bike was made dresses it then.
  guest->net().setPlayerProperties(guest->net().localActor(), {{"car", 1}});
  ASSERT_TRUE(pump([&] { return RaceLab::dressOf(*copyIn(*host)) == RaceLab::garageBike(1); }));
  EXPECT_EQ(RaceLab::dressOf(guest->bike()), RaceLab::garageBike(1));
  EXPECT_EQ(copyIn(*host)->handling(), handlingFile(1));
  EXPECT_EQ(guest->bike().handling(), handlingFile(1));
  EXPECT_EQ(guest->bike().rearWheelBody()->maxAngularVelocity(), handlingFile(1).topSpeed)
      << "a bike dressed while it rides takes the top speed at once";

  // A value no game could have picked is refused; the bike rides as the first one.
  guest->net().setPlayerProperties(guest->net().localActor(), {{"car", 40}});
  ASSERT_TRUE(pump([&] { return RaceLab::dressOf(*copyIn(*host)) == RaceLab::garageBike(0); }));
  EXPECT_TRUE(host->logged("race: refused the \"car\" value int 40 is not a bike from 0 to 3 from player " +
                           std::to_string(guest->net().localActor())));
}

TEST_F(TwoRiders, WithoutAPeersLoadTheHostStartsTheCountdownAfterFiveSeconds) {
  join();
  host->net().loadScene("LvlMultiplayer1");  // the guest never loads the track
  ASSERT_TRUE(pump([&] { return NetRaceManager::instance(host->engine()) != nullptr; }));
  NetRaceManager& race = host->race();
  float waited = 0;
  ASSERT_TRUE(pump(
      [&] {
        if (race.state == RaceState::PRE_START) waited = race.raceTime;
        return race.state == RaceState::COUNTDOWN;
      },
      20));
  EXPECT_EQ(race.loadedPlayers, 1);
  EXPECT_GE(race.raceTime, NetRaceManager::kLoadWait);
  EXPECT_LT(waited, NetRaceManager::kLoadWait) << "not a frame later than needed";
}

// The guest's game cheats: it reports finishes its rider never rode. The host's game
// ranks only the finishes that were ridden.
TEST_F(TwoRiders, FinishesNotRiddenAreRefusedAndRiddenOnesAreNamedInOrderAndALeaverIsLogged) {
  joinAndRace();
  ASSERT_TRUE(pump(
      [&] { return host->race().state == RaceState::RACING && guest->race().state == RaceState::RACING; }));
  const double start = host->race().startTimestamp;
  const double shortest = race::shortestRide(host->race().shortestTrack());
  ASSERT_GT(shortest, 5) << "the track is some hundred metres long";
  const std::string refused = "race: dropped the remote call 'finishTime' from player " +
                              std::to_string(guest->net().localActor()) + ": ";

  // Right after "GO!": a finish at room time 0, one at the start, and one at the earliest
  // time the track allows but sent long before it.
  const struct {
    double claimed;
    const char* why;
  } tooSoon[] = {
      {0.0, "it claims a finish -"},
      {start, "it claims a finish 0.00 s after the start, and the track takes "},
      {start + shortest, "it came "},
  };
  for (const auto& c : tooSoon) {
    guest->rider().identity()->remoteCall("finishTime", {c.claimed});
    ASSERT_TRUE(pump([&] { return host->logged(refused + c.why); })) << c.why;
  }

  // Once the track could have been ridden: a finish from a bike still at its start.
  ASSERT_TRUE(pump([&] { return host->net().time() > start + shortest + race::kClockSkew; }, 60));
  guest->rider().identity()->remoteCall("finishTime", {guest->net().time()});
  // The host rides to the finish meanwhile, and is ranked first.
  rideToFinish(*host);
  ASSERT_TRUE(pump([&] { return guest->logged("Ann finished"); }));
  ASSERT_TRUE(pump([&] { return host->logged(refused + "the rider's bike came no nearer the finish than "); },
                   race::kNearWait + 30));
  EXPECT_TRUE(host->logged("Ann finished 1st of 2"));
  EXPECT_FALSE(host->logged("Bob finished"));

  // The guest rides to the finish too; his ridden finish is ranked behind the host's.
  rideToFinish(*guest);
  ASSERT_TRUE(pump([&] { return host->logged("Bob finished 2nd of 2"); }));
  const auto& title = *host->menu().levelCompletePanel->findChild("Title")->getComponent<TextLabel>();
  EXPECT_EQ(title.text, "FINISHED 1st of 2");
  guest->race().ResetToMenu();
  ASSERT_TRUE(pump([&] { return host->logged("Bob disconnected..."); }));
  EXPECT_FALSE(guest->net().inRoom());
}

}  // namespace
}  // namespace stuntline
