// The bike in a loaded level: its start-up (textures of the chosen bike, the stored control
// scheme, the placement after a repositioning), the engine pitch it gives the engine loop,
// and the follower and rotator it rides with.
#include <gtest/gtest.h>

#include "bike/BikePos.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "testing/HandlingFiles.hpp"
#include "testing/RideLab.hpp"
#include "track/SoundManger.hpp"

namespace stuntline {
namespace {

using testing::RideLab;

// The object itself must carry a MeshRenderer, because the component found is used without a
// check.
std::string mainTexture(const Handle<SceneObject>& o) {
  return o->getComponent<MeshRenderer>()->material().texture(kMainTexture);
}

TEST(BikeStart, TheChosenBikesPaintAndOutfitDressTheBikeRiderAndRagdoll) {
  struct Case {
    // The -1 row leaves the key unset and expects the same set as bike 0, so a missing choice
    // counts as the first bike.
    int selected;  // -1: nothing stored
    const char* paint;
    const char* outfit;
    const char* model;
  } cases[] = {{-1, "textures/bike/paint0.png", "textures/bike/outfit0.png", "models/bike0.glb"},
               {2, "textures/bike/paint2.png", "textures/bike/outfit2.png", "models/bike2.glb"},
               {3, "textures/bike/paint3.png", "textures/bike/outfit3.png", "models/bike3.glb"}};
  for (const auto& c : cases) {
    // The choice is stored inside the lab's callback because the checks run without a further
    // frame: the bike is already dressed when the constructor returns, and a later write would
    // come too late.
    RideLab lab("Level1", 1, [&](Game& g) {
      if (c.selected >= 0) g.engine().preferences().setInt("selected", c.selected);
    });
    auto& b = lab.bike();
    EXPECT_EQ(mainTexture(b.bikeBody), c.paint);
    EXPECT_EQ(mainTexture(b.frontFork), c.paint) << "the front fender";
    for (const auto& part : {b.bikeBody, b.frontFork, b.frontWheel, b.rearFork, b.rearWheel}) {
      const auto r = part->getComponent<MeshRenderer>();
      EXPECT_EQ(r->modelPath().path, c.model) << part->path();
      // The path alone would also match a model that never loaded, so the loaded model is checked
      // as well.
      EXPECT_TRUE(r->model()) << part->path();
    }
    EXPECT_EQ(mainTexture(b.bikerBody), c.outfit);
    EXPECT_EQ(mainTexture(b.bikerRagdoll), c.outfit) << "the ragdoll wears the rider's outfit";
  }
}

// Each garage bike rides with the handling of its own file: its strengths, the frame's
// mass, the swing arm's travel and the rear wheel's top spin. The first bike's file holds
// the template's own values, so a bike 0 is the bike it always was.
TEST(BikeStart, EachChosenBikeRidesWithTheHandlingOfItsOwnFile) {
  EXPECT_EQ(testing::handlingFile(0), BikeHandling{});
  // Neighbouring files must differ, or the loop below could not tell bike k riding on its own file
  // from one riding on the file before it.
  for (int k = 1; k < 4; ++k) EXPECT_NE(testing::handlingFile(k), testing::handlingFile(k - 1)) << k;
  for (int k = -1; k < 4; ++k) {
    RideLab lab("Level1", 1, [&](Game& g) {
      if (k >= 0) g.engine().preferences().setInt("selected", k);
    });
    // Both -1 and 0 map to file 0, so a profile with nothing stored must ride exactly like one
    // that chose the first bike.
    const BikeHandling file = testing::handlingFile(std::max(k, 0));
    auto& b = lab.bike();
    EXPECT_EQ(b.handling(), file) << "bike " << k;
    EXPECT_EQ(b.body->mass(), file.mass);
    EXPECT_EQ(b.rearWheelBody()->maxAngularVelocity(), file.topSpeed);
    const auto arm = b.rearFork->getComponent<HingeJoint>();
    // One suspension value s gives the arm a symmetric travel, from -s to +s.
    EXPECT_EQ(arm->lowerLimit(), -file.suspension);
    EXPECT_EQ(arm->upperLimit(), file.suspension);
    // File 0 equals a default BikeHandling, so for -1 and 0 the comparisons above could pass even
    // if the file had been turned down. The log tells the two apart.
    EXPECT_FALSE(lab.engine().log().contains("refused the handling")) << "bike " << k;
  }
}

// A handling file that is missing or holds anything but its numbers is refused with a
// message naming it; the bike keeps the handling it has.
TEST(BikeStart, AHandlingFileThatCannotBeTakenIsRefusedNamingItAndChangesNothing) {
  RideLab lab("Level1");
  auto& b = lab.bike();
  // This is a copy, and it serves all three cases: since each file must be refused, the handling
  // may not drift from one case to the next.
  const BikeHandling before = b.handling();
  // Three ways to fail: no such file, a readable file with the wrong contents, and a path that
  // climbs out of its folder. All cases share one lab and so one log, which is why each expected
  // text has to be found in its own case's message only.
  const struct {
    const char* file;
    const char* logged;
  } cases[] = {
      {"bikes/missing.json",
       "BikeController: refused the handling of bike 2: content/bikes/missing.json is missing"},
      {"links.json",
       "BikeController: refused the handling of bike 2: content/links.json: \"rateUs\" is not a number"},
      {"../bikes/bike1.json", "is not a file name inside the content folders"},
  };
  for (const auto& c : cases) {
    // Only slot 2 is redirected, and dressAs(2) then has to go through that slot again.
    b.bikeHandling[2].path = c.file;
    b.dressAs(2);
    EXPECT_TRUE(lab.engine().log().contains(c.logged)) << c.file;
    EXPECT_EQ(b.handling(), before) << c.file;
  }
}

TEST(BikeRider, TheDrawnRidersHipsHandsAndFeetStayOnTheSeatGripsAndPegsAsTheRiderLeans) {
  RideLab lab("Level1");
  const auto& b = lab.bike();
  const MeshRenderer& drawn = *b.bikerBody->getComponent<MeshRenderer>();
  ASSERT_TRUE(drawn.model());
  // Compares world positions, so a bone passes only if the drawn skeleton follows the pin while
  // the bike moves.
  const auto near = [&](const char* bone, const Handle<SceneObject>& pin) {
    EXPECT_LT(glm::distance(drawn.modelNode(bone)->transform().position(), pin->transform().position()),
              0.01f)
        << bone;
  };
  // The second pass goes on from the first within the same ride, so the pins are checked first
  // upright and then after 60 frames of leaning on a moving bike.
  for (const bool lean : {false, true}) {
    lab.hold(true, false, false, lean);  // throttle; leaning forward moves the hips
    lab.frames(60);
    near("Hips", b.hips);
    near("HandL", b.leftHandPosition);
    near("HandR", b.rightHandPosition);
    near("FootL", b.leftFootPosition);
    near("FootR", b.rightFootPosition);
  }
}

TEST(BikeStart, TheStoredControlSchemeSetsTheMenuAndAMissingOneLeavesIt) {
  struct Case {
    const char* stored;  // nullptr: none
    // In the first two rows the menu starts at the opposite of the expected value, so a scheme
    // that is ignored fails. The last two start at true, and a missing or unknown name must not
    // reset it.
    bool before, after;
  } cases[] = {{"Tilt", false, true}, {"UI", true, false}, {nullptr, true, true}, {"Joystick", true, true}};
  for (const auto& c : cases) {
    RideLab lab("Level1", 1, [&](Game& g) {
      auto& prefs = g.engine().preferences();
      // Clearing the key first makes the nullptr row a real case of nothing stored.
      prefs.deleteKey("Controls");
      if (c.stored) prefs.setString("Controls", c.stored);
      UIManager1::statics(g.engine()).instance->isTiltControls = c.before;
    });
    EXPECT_EQ(lab.menu().isTiltControls, c.after) << (c.stored ? c.stored : "(none)");
  }
}

TEST(BikeStart, ARepositionedStartLandsTwoAboveTheMarkAndANormalOneSetsIt) {
  RideLab normal("Level1");
  EXPECT_FLOAT_EQ(normal.menu().newBikePos().x, 6) << "the bike's placed start";
  EXPECT_FALSE(normal.menu().isRepositionedBike());

  RideLab moved("Level1", 1, [](Game& g) {
    // Both values are set before the bike starts, since the start consumes them: it places the
    // root at y 1 + 2 = 3 and clears the flag, so the next start is a normal one.
    UIManager1::statics(g.engine()).instance->isRepositionedBike() = true;
    UIManager1::statics(g.engine()).instance->newBikePos() = {40, 1, 0};
  });
  const Vec3 root = moved.bike().transform().position();
  EXPECT_FLOAT_EQ(root.x, 40);
  EXPECT_FLOAT_EQ(root.y, 3);
  EXPECT_FALSE(moved.menu().isRepositionedBike());
  moved.frames(60);
  EXPECT_TRUE(moved.jointsIntact()) << "the moved bike keeps its shape";
  // The body rides half a unit behind the root, so after 60 frames it should still be near x 39.5.
  EXPECT_NEAR(moved.body().transform().position().x, 40 - 0.5f, 0.3f);
}

TEST(EngineSound, PitchFollowsTheRearWheelUnderThrottleAndSinksWithout) {
  RideLab lab("Level1");
  AudioSource& loop = *SoundManger::instance(lab.engine())->engineSound;
  EXPECT_FLOAT_EQ(loop.pitch(), 0.5f) << "raised from 0 to 0.5 by the first frame";
  lab.hold(true, false);
  // The predicate never stops the run, so this simply rides for the full 5 s. The same form is
  // used wherever a fixed time has to pass.
  lab.runUntil(5.0, [] { return false; });
  const float spin = std::abs(lab.bike().rearWheelBody()->angularVelocity().z);
  EXPECT_GT(spin, 50);
  EXPECT_NEAR(loop.pitch(), 1.8f, 0.05f) << "capped at full spin";
  lab.release();
  lab.runUntil(0.5, [] { return false; });
  // A drop of 4 dt per frame is 4 per second, so going from 1.8 to 0.5 takes about 0.33 s. Half a
  // second is enough, and the exact match shows that the pitch stops at 0.5.
  EXPECT_FLOAT_EQ(loop.pitch(), 0.5f) << "sinks by 4 dt a frame without throttle";
}

TEST(BikeFollower, KeepsToTheBodyWithoutTurningUntilACrashIsAsked) {
  RideLab lab("Level1");
  BikePos& follower = *BikePos::instance(lab.engine());
  lab.hold(true, false);
  lab.runUntil(2.0, [] { return false; });
  const Vec3 body = lab.body().transform().position();
  EXPECT_NEAR(glm::distance(follower.transform().position(), body), 0, 0.5f);
  // The yaw of 35 and the roll of 0 have to survive two seconds of riding, so the follower takes
  // the body's position but not its rotation.
  EXPECT_NEAR(follower.transform().eulerAngles().y, 35, 0.01f);
  EXPECT_NEAR(follower.transform().eulerAngles().z, 0, 0.01f);
  lab.bike().crash = true;
  // Taken before any frame sees the flag. The exact comparison 20 frames later therefore allows no
  // movement at all, not even in the frame that handles the crash.
  const Vec3 stopped = follower.transform().position();
  lab.frames(20);
  EXPECT_EQ(follower.transform().position(), stopped);
}

TEST(TyreRotator, TurnsByItsSpeedEveryFrameAboutTheChosenAxis) {
  Engine engine;
  auto spin = engine.createObject("Spin");
  auto& r = *spin->addComponent<TyreRotator>();
  r.speed = 0;
  engine.runFrame();
  EXPECT_EQ(spin->transform().rotation(), kIdentityRotation) << "speed 0 does not turn";
  r.speed = 10;
  r.helecope = true;
  // The frame at speed 0 added nothing, so two frames at 10 degrees give 20. A turn scaled by the
  // frame time would stay far below that.
  r.rotAxis = {0, 1, 0};
  engine.runFrame();
  engine.runFrame();
  EXPECT_NEAR(spin->transform().eulerAngles().y, 20, 1e-3f) << "per frame, not per second";
}

}  // namespace
}  // namespace stuntline
