// A race track played offline: a room of one, whose rider starts from slot 0 at once.
#include <gtest/gtest.h>

#include <vector>

#include "RaceLab.hpp"
#include "multiplayer/CoinManager1.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/physics/Colliders.hpp"
#include "testing/HandlingFiles.hpp"
#include "track/CheckPointManager.hpp"

namespace stuntline {
namespace {

using testing::RaceLab;

// The texts the status line shows, each once in the order shown, and how long "GO!" stood.
struct Shown {
  std::vector<std::string> texts;
  double goSeconds = 0;
};

// Runs the game frame by frame and samples the status line after each one, until the engine's
// unscaled clock has moved on by the given seconds. A text that was replaced before the call is
// not seen, and one still standing is recorded as the first entry.
Shown watchStatus(RaceLab& lab, double seconds) {
  Shown s;
  const double start = lab.engine().time().unscaledTime();
  while (lab.engine().time().unscaledTime() - start < seconds) {
    lab.frames(1);
    const std::string text = lab.status();
    // The text is worked out again from the same two clock values the race uses. The countdown
    // shows the remaining seconds truncated plus one, so 3.5 s left reads "4" and 0.2 s left reads
    // "1".
    if (lab.race().state == RaceState::COUNTDOWN) {
      EXPECT_EQ(text, NetRaceManager::countdownText(lab.race().startTimestamp - lab.net().time()));
    }
    // Adds up whole frames that ended with the text standing, so the sum can be off by about a
    // frame; callers compare it with a tolerance.
    if (text == "GO!") s.goSeconds += lab.engine().time().frameDelta();
    // Compares with the last entry alone, so a text that comes back after another one would be
    // listed a second time and fail the expected order.
    if (s.texts.empty() || s.texts.back() != text) s.texts.push_back(text);
  }
  return s;
}

TEST(OfflineRace, TheLoneRiderCountsDownAtOnceFromFourThenGoForThreeSeconds) {
  RaceLab lab;
  lab.loadTrack();
  EXPECT_TRUE(lab.net().offlineMode());
  EXPECT_EQ(lab.race().loadedPlayers, 1);
  // loadTrack has already run one frame, in which the lone player's load was counted; the
  // countdown is expected by the end of the next.
  lab.frames(1);
  EXPECT_EQ(lab.race().state, RaceState::COUNTDOWN) << "everybody (one) has loaded";
  EXPECT_NEAR(lab.race().startTimestamp - lab.net().time(), 4.0, 0.1);
  // Eight seconds cover the four of the countdown, the three of "GO!" and about one more, in which
  // the line has to go empty.
  const Shown shown = watchStatus(lab, 8);
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"4", "3", "2", "1", "GO!", ""}));
  EXPECT_NEAR(shown.goSeconds, 3.0, 0.05);
  EXPECT_EQ(lab.race().state, RaceState::RACING);
}

TEST(OfflineRace, ALateOrSecondStartCountdownCountsFromWhereItArrivesEvenDuringTheRace) {
  RaceLab lab;
  lab.loadTrack();
  // Five seconds are past the four of the countdown but within the three of "GO!", so the race is
  // on while that text still stands.
  watchStatus(lab, 5);
  ASSERT_EQ(lab.race().state, RaceState::RACING);
  auto* id = lab.race().object().getComponent<net::NetworkIdentity>().tryGet();
  // The argument is a start time on the network clock, not a duration, and has to be a double. It
  // is 1.5 s ahead, which truncated plus one makes "2" the first text shown.
  id->remoteCall("StartCountdown", {lab.net().time() + 1.5});
  // No frame runs between the call and this check, so the call itself has to put the race back
  // into its countdown.
  EXPECT_EQ(lab.race().state, RaceState::COUNTDOWN);
  // Of these three seconds 1.5 go to the countdown and 1.5 to "GO!", which stands for three, so no
  // empty text is expected at the end.
  const Shown shown = watchStatus(lab, 3);
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"2", "1", "GO!"}));
}

TEST(OfflineRace, TheBikeStartsAtSlotZeroOwnedHereAndControllableTheBarsBound) {
  RaceLab lab;
  lab.loadTrack();
  BikeController& bike = lab.bike();
  EXPECT_EQ(bike.object().name(), "Dirt Bike 2 11001");
  EXPECT_TRUE(bike.isControllable) << "its state stream makes the owner's bike controllable";
  EXPECT_EQ(bike.object().transform().position(), lab.race().spawnPoints[0]->transform().position());
  // The bike's children are found by index: child 0 is the marker and child 2 is what the race
  // manager follows, so reordering them in the bike's prefab breaks both.
  EXPECT_EQ(lab.level().spawnPoints[0], bike.object().child(0)) << "the restart marker";
  EXPECT_EQ(lab.race().bike, bike.object().child(2));
  ASSERT_EQ(lab.rider().trackSlider.size(), 2u);
  // Bar 0 belongs to this rider and bar 1 to an opponent, which is why the second is hidden in a
  // room of one.
  const Slider& own = *lab.rider().trackSlider[0];
  EXPECT_TRUE(own.object().activeSelf());
  EXPECT_FLOAT_EQ(own.maxValue, lab.race().distance);
  EXPECT_FLOAT_EQ(BodyTrigger1::totaldistance(lab.engine()), lab.race().distance);
  EXPECT_FALSE(lab.rider().trackSlider[1]->object().activeSelf()) << "nobody to race";
  // Moves the body 20 units along the track by hand, then runs a frame so that the rider measures
  // again.
  bike.body->setPose(bike.body->transform().position() + Vec3(20, 0, 0), kIdentityRotation);
  lab.frames(1);
  // Despite its name coverdistance is what is still left to ride, so the bar shows the track's
  // length minus it. After a move of 20 units the bar should stand near 20, and the bound of 15
  // below leaves room for the start's offset.
  EXPECT_NEAR(own.value(), lab.race().distance - lab.rider().coverdistance, 1e-3f);
  EXPECT_GT(own.value(), 15);
}

// The two properties are judged apart: a refused spawn falls back to slot 0, while a refused car
// leaves a good spawn alone, as in the row with spawn 2 and car 7. The last row has nothing to
// refuse and looks for the ordinary creation line instead.
TEST(OfflineRace, ASpawnOrCarThatIsNoSlotOrCarIsRefusedAndTheRiderStartsFromAFreeSlot) {
  const struct {
    net::NetValue spawn, car;
    std::size_t slot;
    const char* logged;
  } cases[] = {{9, 0, 0, "race: refused the \"spawn\" value int 9"},
               {-1, 0, 0, "race: refused the \"spawn\" value int -1"},
               {std::string("2"), 0, 0, "race: refused the \"spawn\" value string"},
               {2, 7, 2, "race: refused the \"car\" value int 7"},
               {3, 0, 3, "Created car"}};
  for (const auto& c : cases) {
    RaceLab lab;
    lab.net().setOfflineMode(true);
    // The properties have to be in place before the track loads, because the bike is spawned in
    // the frame that loadTrack runs.
    lab.net().setPlayerProperties(lab.net().localActor(), {{"spawn", c.spawn}, {"car", c.car}});
    lab.loadTrack();
    EXPECT_TRUE(lab.logged(c.logged)) << c.logged;
    EXPECT_EQ(lab.level().slot, c.slot) << c.logged;
    EXPECT_EQ(lab.bike().object().transform().position(),
              lab.race().spawnPoints[c.slot]->transform().position());
  }
}

TEST(OfflineRace, TheBikeIsDrawnAsTheRidersCarAndAValueThatIsNoBikeRidesAsTheFirst) {
  const struct {
    std::optional<net::NetValue> car;
    int dressedAs;
    const char* logged;  // empty: no refusal
  } cases[] = {{2, 2, ""},
               {0, 0, ""},
               {4, 0, "race: refused the \"car\" value int 4 is not a bike from 0 to 3"},
               {-1, 0, "race: refused the \"car\" value int -1"},
               {std::string("2"), 0, "race: refused the \"car\" value string"},
               {2.0f, 0, "race: refused the \"car\" value float"},
               {std::nullopt, 3, ""}};  // no choice made in a room: the garage's own
  for (const auto& c : cases) {
    const std::string what = c.car ? net::describe(*c.car) : "no car";
    RaceLab lab;
    // The saved garage choice is 3, unlike the fallback of 0, so a refused car that wrongly took
    // the saved choice would show in the paint and the handling.
    lab.engine().preferences().setInt("selected", 3);
    lab.net().setOfflineMode(true);
    // The spawn is a good one, so that the car is the sole value under question.
    net::PropertyTable properties{{"spawn", 0}};
    if (c.car) properties.push_back({"car", *c.car});
    lab.net().setPlayerProperties(lab.net().localActor(), properties);
    lab.loadTrack();
    EXPECT_EQ(RaceLab::dressOf(lab.bike()), RaceLab::garageBike(c.dressedAs)) << what;
    // It rides as that bike too, with its handling.
    EXPECT_EQ(lab.bike().handling(), testing::handlingFile(c.dressedAs)) << what;
    // Works both ways: a row with a text needs a refusal in the log, and a row with an empty one
    // must have none.
    EXPECT_EQ(lab.logged("race: refused the \"car\""), *c.logged != '\0') << what;
    if (*c.logged) {
      EXPECT_TRUE(lab.logged(c.logged)) << what;
    }
  }
}

// A scene object with a tag and a trigger collider, as a track's pieces are.
SceneObject& piece(RaceLab& lab, const std::string& tag) {
  SceneObject& o = *lab.engine().createObject(tag + " piece");
  o.setTag(tag);
  o.addComponent<CapsuleCollider>()->setTrigger(true);
  return o;
}

TEST(OfflineRace, OnlyWhatIsNotACoinRampTriggerOrCheckpointCrashesTheRiderAndAFinishAfterItDoesNothing) {
  for (const char* harmless : {"Coin", "RampTrigger", "CheckPoint"}) {
    RaceLab lab;
    lab.loadTrack();
    // The trigger is called by hand rather than through a physics step, so its effect can be read
    // on the next line. Each tag gets a new lab, so one touch can't influence the next.
    lab.rider().onTriggerEntry(RaceLab::touching(piece(lab, harmless)));
    EXPECT_FALSE(lab.bike().crash) << harmless;
  }
  RaceLab lab;
  lab.loadTrack();
  lab.rider().onTriggerEntry(RaceLab::touching(piece(lab, "Untagged")));
  EXPECT_TRUE(lab.bike().crash);
  EXPECT_EQ(lab.counts().losses, 1) << "the loss is reported at once";
  EXPECT_TRUE(lab.bike().characterRagdoll->activeSelf()) << "PlayerDeath ran here too";
  EXPECT_FALSE(lab.bike().character->activeSelf());
  // The rider has crashed by now, so touching the finish must neither complete the track nor log
  // it.
  lab.rider().onTriggerEntry(RaceLab::touching(piece(lab, "Finish")));
  EXPECT_EQ(lab.counts().completions, 0);
  EXPECT_FALSE(lab.logged("Complete"));
}

TEST(OfflineRace, ACoinCountsOnceAndWorldEndsTheRide) {
  RaceLab lab;
  lab.loadTrack();
  auto coins = lab.bike().body->object().getComponent<CoinManager1>();
  SceneObject& coin = piece(lab, "Coin");
  // Read before the coin is touched, so the check below holds whatever score the ride begins with.
  const int score = BikeController::score(lab.engine());
  coins->onTriggerEntry(RaceLab::touching(coin));
  // The same coin touched again, as may happen when more than one contact is reported for it;
  // count and score must stay as the first touch left them.
  coins->onTriggerEntry(RaceLab::touching(coin));
  EXPECT_EQ(BikeController::coinsCollected(lab.engine()), 1);
  EXPECT_EQ(lab.menu().collectedCoins->text, "1/16") << "out of the track's own coins";
  EXPECT_EQ(BikeController::score(lab.engine()), score + coins->CoinScore);
  coins->onTriggerEntry(RaceLab::touching(piece(lab, "World")));
  EXPECT_TRUE(lab.bike().crash);
  // Here the bike's body is switched off as well, and the ragdoll takes the rider's place.
  EXPECT_FALSE(lab.bike().body->object().activeSelf());
  EXPECT_TRUE(lab.bike().characterRagdoll->activeSelf());
}

TEST(OfflineRace, RepositioningWithoutACheckpointReplaysAndAfterOneRespawnsAtTheRestartMarker) {
  RaceLab lab;
  lab.counts().passCallsOn = false;  // the replay would reload the track
  lab.loadTrack();
  // A handle rather than a reference, because it is asked further down whether the bike still
  // exists.
  Handle<SceneObject> first = lab.level().oldBike;
  lab.level().GenrateNewBike();
  EXPECT_EQ(lab.counts().replays, 1);
  EXPECT_EQ(lab.level().oldBike, first);

  SceneObject& gate = *lab.engine().findAllByTag("CheckPoint").front();
  // Passing the gate sets the level's checkpoint flag and moves the bike's restart marker to the
  // gate, and that marker is where the next bike appears.
  gate.getComponent<CheckPointManager>()->onTriggerEntry(RaceLab::touching(*lab.bike().bodyTrigger));
  EXPECT_TRUE(lab.level().isCheckPointCleard);
  EXPECT_EQ(first->child(0)->transform().position(), gate.transform().position());
  lab.menu().OnRepos();  // the loss page's reposition button
  lab.frames(1);
  EXPECT_FALSE(first.exists()) << "the old bike is gone from every peer";
  // oldBike names the new bike by now, so the checks from here on, including those through
  // lab.bike(), are about the replacement.
  EXPECT_EQ(lab.level().oldBike->transform().position(), gate.transform().position());
  EXPECT_TRUE(lab.bike().isControllable);
  EXPECT_EQ(lab.race().bike, lab.level().oldBike->child(2));
  EXPECT_EQ(lab.rider().trackSlider.size(), 2u) << "the bars are bound to the new rider";
}

TEST(OfflineRace, AReplayInARaceStartsTheRiderAgainFromHisSlotWithoutLeavingTheTrack) {
  RaceLab lab;
  lab.loadTrack();
  Handle<SceneObject> first = lab.level().oldBike;
  // The wall has been given no tag, so touching it counts as a crash.
  first->getComponent<BikeController>()->bodyTrigger->getComponent<BodyTrigger1>()->onTriggerEntry(
      RaceLab::touching(*lab.engine().createObject("wall")));
  lab.frames(2);
  // Kept now, because after the replay lab.bike() is another bike, and the ragdoll that was lying
  // on the track must be seen to be switched off.
  const Handle<SceneObject> ragdoll = lab.bike().characterRagdoll;
  ASSERT_TRUE(ragdoll->activeSelf());
  lab.menu().OnRepos();  // no checkpoint passed: the replay
  lab.frames(30);
  EXPECT_EQ(lab.counts().replays, 1);
  EXPECT_EQ(lab.game().scenes().currentName(), "LvlMultiplayer1");
  EXPECT_FALSE(first.exists());
  EXPECT_FALSE(ragdoll->activeSelf());
  EXPECT_EQ(lab.level().oldBike->transform().position(), lab.race().spawnPoints[0]->transform().position());
  EXPECT_FALSE(lab.bike().crash);
  EXPECT_TRUE(UIManager1::statics(lab.engine()).isGameStart);
}

TEST(OfflineRace, TheMenuButtonOutOfARaceLeavesItsRoom) {
  RaceLab lab;
  lab.loadTrack();
  // Playing offline still counts as being in a room, so there is one to leave.
  ASSERT_TRUE(lab.net().inRoom());
  lab.menu().OnMenu();
  lab.frames(3);
  EXPECT_FALSE(lab.net().inRoom());
  EXPECT_EQ(lab.game().scenes().currentName(), "StartScene");
}

class RaceTrack : public ::testing::TestWithParam<const char*> {};

// Throttle held and the bike kept level, as a steady rider keeps it: leaning forward while
// the nose is up and back while it is down, a quarter second ahead of the body's turn.
void rideKeepingLevel(RaceLab& lab) {
  // Sets the menu's input flags for the coming frame. Both lean flags are written anew on every
  // call, so a lean ends as soon as it is no longer needed.
  BikeController& bike = lab.bike();
  float nose = bike.body->transform().eulerAngles().z;
  // Euler angles run from 0 to 360, so a nose slightly down reads as 350; folding it gives -10,
  // which can be compared with the limits below.
  nose = nose > 180 ? nose - 360 : nose;
  // The angular velocity is in radians per second. A level bike turning at 1 rad/s is about 57.3
  // degrees per second, so ahead is 14.3 and the rider already leans against the turn.
  const float ahead = nose + 0.25f * glm::degrees(bike.body->angularVelocity().z);
  UIManager1& menu = lab.menu();
  menu.bAccelrate = true;
  // Between -10 and 10 degrees neither flag is set, which keeps the rider from swinging between
  // the two leans.
  menu.bLeft = ahead < -10;
  menu.bRight = ahead > 10;
}

TEST_P(RaceTrack, AGoodRiderFinishesItAloneFromTheFirstSlot) {
  RaceLab lab;
  lab.loadTrack(GetParam());
  const double start = lab.engine().time().gameTime();
  // Ends on a finish, a crash or 120 s of game time, so a stuck bike fails the check below instead
  // of looping for ever. The crash flag in its message tells a crash from a timeout.
  while (lab.counts().completions == 0 && !lab.bike().crash && lab.engine().time().gameTime() - start < 120) {
    if (lab.bike().isControllable) rideKeepingLevel(lab);
    lab.frames(1);
  }
  EXPECT_EQ(lab.counts().completions, 1) << GetParam() << " crashed: " << lab.bike().crash;
  // The bar is refreshed from the distance left, so it need not reach the full length at the
  // finish; five percent is allowed for that.
  EXPECT_GT(lab.rider().trackSlider[0]->value(), 0.95f * lab.race().distance);
}

INSTANTIATE_TEST_SUITE_P(Shipped, RaceTrack,
                         ::testing::Values("LvlMultiplayer1", "LvlMultiplayer2", "LvlMultiplayer3"));

}  // namespace
}  // namespace stuntline
