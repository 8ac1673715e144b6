// The track's triggers on a shipped level: what the rider's body may touch, the finish
// with the rider intact and after a crash, checkpoints (the regeneration point follows
// the last one entered, the fuel stand and sound come once), and obstacles started by
// the first touch of anything.
#include <gtest/gtest.h>

#include "testing/TrackLab.hpp"
#include "platform/render/Animation.hpp"
#include "track/BodyTrigger.hpp"
#include "track/CheckPointManager.hpp"
#include "track/GameManager.hpp"
#include "track/ObstacleAnimations.hpp"

namespace stuntline {
namespace {

using testing::TrackLab;

// A scene object of the level with only a tag, as the rider's body might meet it.
SceneObject& thing(TrackLab& lab, const std::string& tag) {
  // The local pointer ends with this function, so the returned reference relies on the engine
  // keeping the object in its scene.
  auto o = lab.engine().createObject("Thing " + tag);
  o->setTag(tag);
  return *o;
}

TEST(BodyTrigger, OnlyCoinsRampTriggersAndCheckpointsAreSafeToTouch) {
  struct Case {
    const char* tag;
    bool crash;
  } cases[] = {{"Coin", false},  {"RampTrigger", false}, {"CheckPoint", false},
               {"Ground", true}, {"Untagged", true},     {"World", true}};
  for (const auto& c : cases) {
    // Every tag gets a level of its own, because a crash flag raised by one case would still be up
    // in the next.
    TrackLab lab("Level1");
    auto& trigger = TrackLab::on<BodyTrigger>(lab.riderBody());
    // The handler is called directly with a made-up contact, so the result does not depend on
    // physics or on where the objects stand.
    trigger.onTriggerEntry(TrackLab::touching(thing(lab, c.tag)));
    EXPECT_EQ(lab.bike().crash, c.crash) << c.tag;
    // No frame has run since the touch, so the bike has not yet acted on the flag and the rider
    // still has control.
    EXPECT_TRUE(lab.bike().isControllable) << c.tag << ": the bike itself turns the flag into the crash";
    EXPECT_EQ(lab.menu().completions, 0) << c.tag;
  }
}

// An intact finish reports the completion, takes control away and freezes the rear wheel, all
// within the handler call; no frame is needed.
TEST(BodyTrigger, TheFinishReachedIntactEndsTheRideOncePerEntry) {
  TrackLab lab("Level1");
  auto& trigger = TrackLab::on<BodyTrigger>(lab.riderBody());
  SceneObject& finish = *lab.tagged("Finish").front();
  trigger.onTriggerEntry(TrackLab::touching(finish));
  EXPECT_EQ(lab.menu().completions, 1);
  EXPECT_FALSE(lab.bike().isControllable);
  EXPECT_FALSE(lab.bike().crash);
  const int wheel = lab.bike().rearWheel->getComponent<RigidBody>()->constraints();
  // Comparing the masked value with the flag itself demands every bit of that flag, where a test
  // for nonzero would accept only part of it.
  EXPECT_EQ(wheel & Freeze::kRotation, Freeze::kRotation) << "the rear wheel stops turning";
  EXPECT_EQ(wheel & Freeze::kPositionZ, Freeze::kPositionZ) << "and stays in the track's plane";
  // The trigger does not remember an earlier finish, so whoever receives the reports has to make
  // sure that a win counts once.
  trigger.onTriggerEntry(TrackLab::touching(finish));
  EXPECT_EQ(lab.menu().completions, 2) << "every entry reports the finish";

  // The trigger stays armed: the rider's body on the ground after the finish still crashes.
  trigger.onTriggerEntry(TrackLab::touching(thing(lab, "Ground")));
  EXPECT_TRUE(lab.bike().crash);
}

TEST(BodyTrigger, TheFinishAfterACrashChangesNothing) {
  TrackLab lab("Level1");
  auto& trigger = TrackLab::on<BodyTrigger>(lab.riderBody());
  trigger.onTriggerEntry(TrackLab::touching(thing(lab, "Ground")));
  ASSERT_TRUE(lab.bike().crash);
  // The constraints are read after the crash and before the finish, so the comparison at the end
  // shows the effect of the finish alone.
  const int wheel = lab.bike().rearWheel->getComponent<RigidBody>()->constraints();
  trigger.onTriggerEntry(TrackLab::touching(*lab.tagged("Finish").front()));
  EXPECT_EQ(lab.menu().completions, 0);
  // An intact finish would have cleared this, so control still being on shows that the finish was
  // skipped.
  EXPECT_TRUE(lab.bike().isControllable);
  EXPECT_EQ(lab.bike().rearWheel->getComponent<RigidBody>()->constraints(), wheel);
}

TEST(BodyTrigger, TheCrashFlagIsRaisedOnceAndTheCrashRunsOnce) {
  TrackLab lab("Level1");
  auto& trigger = TrackLab::on<BodyTrigger>(lab.riderBody());
  // All three touches land before any frame runs, so the bike finds one raised flag rather than
  // three separate crashes.
  for (int i = 0; i < 3; ++i) trigger.onTriggerEntry(TrackLab::touching(thing(lab, "Ground")));
  // The bike turns the flag into the crash in its own update, which is why frames must pass before
  // the sound and the hidden body can be checked.
  lab.ride().frames(2);
  EXPECT_TRUE(lab.bike().crashed);
  EXPECT_EQ(lab.played("Sound/Crack").size(), 1u) << "one crash sound for three touches";
  EXPECT_FALSE(lab.riderBody().activeSelf()) << "the rider's body reports nothing more";
}

TEST(BodyTrigger, SetsUpItsCrashSoundsAndPlaysThemOnlyWhenSoundsIsOn) {
  TrackLab lab("Level1");
  auto& trigger = TrackLab::on<BodyTrigger>(lab.riderBody());
  for (const auto* s : {&trigger.bonesCrackSC, &trigger.hitSC, &trigger.oohCrowdSC}) {
    ASSERT_TRUE(*s);
    EXPECT_FALSE((*s)->playOnAwake());
    EXPECT_EQ((*s)->rolloffMode(), RolloffMode::Linear);
  }
  EXPECT_EQ(trigger.bonesCrackSC->clip().path, "sounds/crash.wav");
  EXPECT_EQ(trigger.hitSC->clip().path, "sounds/hit.wav");
  EXPECT_EQ(trigger.oohCrowdSC->clip().path, "sounds/crowd.wav");

  // The key here is "SOUNDS", not the "SOUND" that SoundManger reads, so the two kinds of effect
  // are switched separately.
  trigger.PlaySound();  // "SOUNDS" is stored by nothing
  EXPECT_TRUE(lab.played("body trigger").empty());
  lab.engine().preferences().setString("SOUNDS", "ON");
  trigger.PlaySound();
  // The comparison includes the order: crash, hit, crowd. SoundManger's game over plays its crowd
  // before its hit, so the two sequences are not interchangeable.
  EXPECT_EQ(lab.played("body trigger"),
            (std::vector<std::string>{"sounds/crash.wav", "sounds/hit.wav", "sounds/crowd.wav"}));
}

// Entering and leaving do different work. Each entry moves the regeneration point, while the
// stand's animation and the sound wait for the exit and happen once per checkpoint.
TEST(CheckPoint, TheLastEntryPlacesTheNewBikeAndTheFirstExitPlaysTheStandOnce) {
  TrackLab lab("Level1");
  const auto points = lab.tagged("CheckPoint");
  ASSERT_GE(points.size(), 2u);
  auto& first = TrackLab::on<CheckPointManager>(*points[0]);
  auto& second = TrackLab::on<CheckPointManager>(*points[1]);
  const auto rider = TrackLab::touching(lab.riderBody());
  auto& stand = TrackLab::on<LegacyAnimation>(*first.fuelStationStand);
  GameManager& manager = *GameManager::instance(lab.engine());
  EXPECT_FALSE(manager.isCheckPointCleard);

  first.onTriggerEntry(rider);
  EXPECT_TRUE(manager.isCheckPointCleard);
  EXPECT_EQ(GameManager::newBikePos(lab.engine()), points[0]->transform().position());
  // The position is kept in two places, the game manager and the level's controller, and both must
  // follow each entry.
  EXPECT_EQ(lab.controller().newBikePos(), points[0]->transform().position());
  EXPECT_FALSE(stand.isPlaying()) << "the stand waits for the rider to leave";
  first.onTriggerExit(rider);
  EXPECT_TRUE(stand.isPlaying());
  EXPECT_EQ(lab.played("Sound/CheckPoint").size(), 1u);

  second.onTriggerEntry(rider);
  EXPECT_EQ(GameManager::newBikePos(lab.engine()), points[1]->transform().position());
  EXPECT_EQ(lab.controller().newBikePos(), points[1]->transform().position());

  // Back through the first one: it places the bike again, but its stand and sound are done.
  lab.ride().frames(120);
  // The first run of the animation must be over by now, otherwise a wrongly restarted stand could
  // not be told from one still playing.
  ASSERT_FALSE(stand.isPlaying());
  first.onTriggerEntry(rider);
  first.onTriggerExit(rider);
  EXPECT_EQ(GameManager::newBikePos(lab.engine()), points[0]->transform().position());
  EXPECT_FALSE(stand.isPlaying());
  EXPECT_EQ(lab.played("Sound/CheckPoint").size(), 1u);
  // After two exits the count is still 1, so it marks that the stand has been played and does not
  // number the passes.
  EXPECT_EQ(first.count, 1);
}

TEST(CheckPoint, AnythingButTheRidersBodyPassesUnnoticed) {
  TrackLab lab("Level1");
  SceneObject& point = *lab.tagged("CheckPoint").front();
  auto& manager = TrackLab::on<CheckPointManager>(point);
  // The starting position is whatever the level set, so the test compares against it instead of
  // assuming a value.
  const Vec3 before = GameManager::newBikePos(lab.engine());
  // Two of the three are parts of the bike itself: a frame or wheel arriving ahead of the rider
  // must not claim the checkpoint.
  for (SceneObject* other : {&lab.frame(), &*lab.bike().frontWheel, &thing(lab, "Untagged")}) {
    manager.onTriggerEntry(TrackLab::touching(*other));
    manager.onTriggerExit(TrackLab::touching(*other));
  }
  EXPECT_FALSE(GameManager::instance(lab.engine())->isCheckPointCleard);
  EXPECT_EQ(GameManager::newBikePos(lab.engine()), before);
  EXPECT_EQ(manager.count, 0);
  EXPECT_FALSE(TrackLab::on<LegacyAnimation>(*manager.fuelStationStand).isPlaying());
  EXPECT_TRUE(lab.played("Sound/CheckPoint").empty());
}

TEST(FinishLine, NotesTheBikeComingThrough) {
  TrackLab lab("Level1");
  auto& line = TrackLab::on<FinishLine>(*lab.tagged("Finish").front());
  line.onTriggerEntry(TrackLab::touching(lab.riderBody()));
  // This check has to come before the frame's entry, because the log keeps its lines and "Enter"
  // would be found from then on.
  EXPECT_FALSE(lab.logged("Enter")) << "the rider's body is not the bike";
  line.onTriggerEntry(TrackLab::touching(lab.frame()));
  EXPECT_TRUE(lab.logged("Enter"));
}

TEST(Obstacles, ADropRampFallsAtTheFirstTouchOfAnything) {
  TrackLab lab("Level1");
  auto& control = TrackLab::on<RampDownAnimatorControl>(lab.object("Track/DropRamp1Trigger"));
  auto& drop = TrackLab::on<LegacyAnimation>(*control.rampDown);
  // The angle is read while the ramp still stands, as the reference for the drop measured below.
  const float raised = control.rampDown->transform().eulerAngles().z;
  control.onTriggerEntry(TrackLab::touching(thing(lab, "Untagged")));  // not the bike
  EXPECT_TRUE(drop.isPlaying());
  lab.ride().frames(60);
  EXPECT_FALSE(drop.isPlaying());
  const float down = control.rampDown->transform().eulerAngles().z;
  // The ramp must turn by more than 60 degrees: one standing at 90 would have to end below 30.
  EXPECT_LT(down, raised - 60) << "from standing up to a kicker's slope";
  control.onCollisionEntry(TrackLab::touching(lab.frame()));
  control.onTriggerEntry(TrackLab::touching(lab.riderBody()));
  EXPECT_FALSE(drop.isPlaying()) << "later touches only count";
  // Collisions and trigger entries share one counter, and only the first touch starts the fall:
  // one trigger, one collision and one more trigger make 3.
  EXPECT_EQ(control.count, 3);
}

TEST(Obstacles, ContainersMoveAtAnyCollisionAndStaySo) {
  // The touched object and the animated one can differ: in the last row a collision with the pad
  // raises the arm of the gate, while a container reacts to its own collision.
  struct Case {
    const char* level;
    const char* touched;   // the object whose collision counts
    const char* animated;  // the object whose animator reacts
    const char* parameter;
  } cases[] = {{"Level1", "Track/Container1Place/Container1", "Track/Container1Place/Container1", "IsDown"},
               {"Level2", "Track/Container1Place/Container1", "Track/Container1Place/Container1", "IsRotate"},
               {"Level2", "Track/LiftGate1Pad", "Track/LiftGate1/Arm", "IsUp"}};
  for (const auto& c : cases) {
    TrackLab lab(c.level);
    SceneObject& touched = lab.object(c.touched);
    auto& animator = TrackLab::on<Animator>(lab.object(c.animated));
    const Quat before = lab.object(c.animated).transform().rotation();
    const Vec3 at = lab.object(c.animated).transform().position();
    EXPECT_FALSE(animator.getBool(c.parameter)) << c.touched;
    // The component that handles the collision varies from row to row, so the contact is handed to
    // all components of the object instead of naming a type.
    for (const auto& comp : touched.components())
      comp->onCollisionEntry(TrackLab::touching(thing(lab, "Untagged")));
    EXPECT_TRUE(animator.getBool(c.parameter)) << c.touched;
    lab.ride().frames(80);
    // Either a turn or a shift counts as movement, because the animations do not all change the
    // same part of the transform.
    const bool moved = lab.object(c.animated).transform().rotation() != before ||
                       lab.object(c.animated).transform().position() != at;
    EXPECT_TRUE(moved) << c.animated;
    EXPECT_TRUE(animator.getBool(c.parameter)) << "nothing sets it back";
  }
}

}  // namespace
}  // namespace stuntline
