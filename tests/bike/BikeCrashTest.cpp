// The crash on a shipped level, asked for as the rider-body trigger and the hazards ask
// for it (the bike's `crash` flag): it runs once, swaps the rider for the kicked ragdoll,
// lets the bike come apart, leaves the camera's anchor behind, sounds the crash, and
// reports the loss to the menu controller 3 s later. Also the rider raise (CharJump).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bike/BikeMenu.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Tween.hpp"
#include "testing/RideLab.hpp"

namespace stuntline {
namespace {

using testing::RideLab;

// The menu controller's service to the bike, counting the loss reports and label hides
// on their way through.
class CountingMenu : public BikeMenu {
 public:
  // Holds only a reference, so the wrapped menu must outlive this object. Every call is passed on,
  // which keeps the ride's behaviour as it is with the plain menu; the two counted calls are
  // counted before they are forwarded.
  explicit CountingMenu(BikeMenu& inner) : inner_(inner) {}
  int gameOvers = 0;
  int airTimeHides = 0;

  bool isTiltControls() const override { return inner_.isTiltControls(); }
  void setTiltControls(bool tilt) override { inner_.setTiltControls(tilt); }
  rider::ButtonReading heldButtons() const override { return inner_.heldButtons(); }
  void hideInstructions() override { inner_.hideInstructions(); }
  void showFlipLabel(const std::string& text) override { inner_.showFlipLabel(text); }
  void hideFlipLabel() override { inner_.hideFlipLabel(); }
  void showAirTimeLabel(const std::string& text) override { inner_.showAirTimeLabel(text); }
  void hideAirTimeLabel() override {
    ++airTimeHides;
    inner_.hideAirTimeLabel();
  }
  void clearStuntLabels() override { inner_.clearStuntLabels(); }
  void reportGameOver() override {
    ++gameOvers;
    inner_.reportGameOver();
  }

 private:
  BikeMenu& inner_;
};

// A ride on Level1 whose bike talks to the menu through a CountingMenu.
struct CrashLab {
  // Has to stay declared before lab. Members are initialised in declaration order and lab's
  // constructor runs the callback that sets this pointer; declared after lab, the nullptr
  // initialiser would wipe it out again.
  CountingMenu* counting = nullptr;
  RideLab lab;
  explicit CrashLab(const char* level = "Level1")
      : lab(level, 1, [this](Game& g) {
          // Wraps the menu service registered so far and then registers the wrapper under the same
          // type, so that a bike looking up its menu gets the counter. The plain pointer in
          // counting is valid only while the engine keeps the shared object.
          auto menu = std::make_shared<CountingMenu>(*g.engine().service<BikeMenu>());
          counting = menu.get();
          g.engine().addService<BikeMenu>(menu);
        }) {}
  BikeController& bike() { return lab.bike(); }
  int crashSounds() {
    // Relies on the lab running with the recording audio device; with another device the cast
    // gives null. The count covers the whole ride so far, not just the time since the crash.
    auto* rec = dynamic_cast<RecordingAudioDevice*>(&lab.engine().service<AudioService>()->device());
    return static_cast<int>(std::count_if(rec->events().begin(), rec->events().end(), [](const auto& e) {
      return e.kind == RecordingAudioDevice::Event::Kind::Play && e.clip.find("crash") != std::string::npos;
    }));
  }
  // Rides on the throttle for `seconds`, then lets go.
  void rideFor(double seconds) {
    // Letting go does not stop the bike: it is still rolling when the caller goes on, which the
    // crash tests need.
    lab.hold(true, false);
    lab.runUntil(seconds, [] { return false; });
    lab.release();
  }
  // Rides for `seconds`, then asks for the crash and runs the frame that swaps the ragdoll in.
  BikeController& crashAfter(double seconds) {
    rideFor(seconds);
    // The flag is only a request. The crash is carried out in the following frame, so one frame
    // runs before the bike is handed back with its ragdoll in place.
    bike().crash = true;
    lab.frames(1);
    return bike();
  }
};

std::vector<Handle<RigidBody>> ragdollParts(const BikeController& b) {
  // The hips are among these bodies although they hang from nothing, so there is one body more
  // than there are hinge joints.
  return b.characterRagdoll->getComponentsInChildren<RigidBody>();
}

TEST(Crash, RunsOnceHoweverOftenItIsAskedAlsoAfterTheFinishOrAHazard) {
  struct Case {
    const char* what;
    bool finished;  // the finish already made the bike uncontrollable
    bool bodyGone;  // a "World" hazard switched the bike's body off as it asked for the crash
  } cases[] = {{"riding", false, false}, {"after the finish", true, false}, {"at a hazard", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CrashLab t;
    t.rideFor(1.0);
    BikeController& b = t.bike();
    // With control already gone, a crash that took isControllable as its sign of not having run
    // yet would never start here.
    if (c.finished) b.isControllable = false;
    // The crash must also run when the object of the bike's own body is inactive.
    if (c.bodyGone) b.body->object().setActive(false);
    // Three triggers in one frame, then more requests on every later frame.
    b.crash = true;
    b.crash = true;
    b.crash = true;
    t.lab.frames(1);
    EXPECT_TRUE(b.crashed);
    EXPECT_FALSE(b.isControllable);
    EXPECT_TRUE(b.characterRagdoll->activeInHierarchy());
    const double crashedAt = t.lab.engine().time().gameTime();
    // The predicate serves as a per-frame hook: it asks for the crash again and returns false so
    // that the full time passes. A crash that restarted would sound again and report a second
    // loss. The two runs end about 2.9 s and 4.9 s after the swap, on either side of the 3 s
    // report.
    t.lab.runUntil(2.9, [&] {
      b.crash = true;
      return false;
    });
    EXPECT_EQ(t.counting->gameOvers, 0) << "not before 3 s";
    t.lab.runUntil(2.0, [&] {
      b.crash = true;
      return false;
    });
    EXPECT_EQ(t.counting->gameOvers, 1) << "reported once, 3 s after the crash";
    EXPECT_EQ(t.crashSounds(), 1);
    EXPECT_EQ(t.counting->airTimeHides, 1);
    EXPECT_GE(t.lab.engine().time().gameTime() - crashedAt, 3.0);
  }
}

TEST(Crash, SwapsTheRiderForTheKickedRagdollAndTheBikeComesApart) {
  CrashLab t;
  t.rideFor(2.0);
  BikeController& b = t.bike();
  // Position and speed are read before the request, because the swap switches the rider off and
  // the checks below need the values from just before it.
  const Vec3 riderAt = b.character->transform().position();
  const float speed = b.body->velocity().x;
  ASSERT_GT(speed, 3) << "the bike is moving when it crashes";
  b.crash = true;
  t.lab.frames(1);

  EXPECT_FALSE(b.character->activeInHierarchy());
  SceneObject& ragdoll = *b.characterRagdoll;
  EXPECT_TRUE(ragdoll.activeInHierarchy());
  EXPECT_EQ(ragdoll.parent(), nullptr) << "it leaves the bike";
  // The bike moves on during the crash frame, so the allowance grows with its speed: at 10 m/s it
  // is 0.5 + 0.1 = 0.6.
  EXPECT_LT(glm::distance(ragdoll.transform().position(), riderAt), speed * 0.05f + 0.1f)
      << "it appears where the rider sat";
  EXPECT_EQ(b.camPoint->parent(), nullptr);
  const Vec3 anchorAt = b.camPoint->transform().position();
  EXPECT_FALSE(b.bodyTrigger->activeSelf());
  EXPECT_FALSE(b.body->object().getComponent<AudioSource>()->enabled());
  EXPECT_FALSE(b.dirt->isPlaying());
  EXPECT_EQ(b.particleSystem->emissionRate(), 0);
  auto& layers = t.lab.engine().layers();
  // The ragdoll starts on top of the bike, and from the crash on the two must be able to collide.
  // Both layer names have to exist, since the lookups are dereferenced directly.
  EXPECT_FALSE(t.lab.engine().service<PhysicsWorld>()->layerCollisionIgnored(*layers.indexOf("Motorcycle"),
                                                                             *layers.indexOf("Ragdoll")));

  // Sampled after the crash frame, so that the comparison a second later shows whether anything
  // still moves the hips or their target.
  const Vec3 hipsLocal = b.hips->transform().localPosition();
  const Vec3 hipsTarget = b.tempPosition;
  t.lab.frames(1);
  // The torso is picked by its place as child 1 of the ragdoll, here and in the landing test, so
  // reordering the children would change what is measured.
  const float torsoRise = b.characterRagdoll->child(1)->getComponent<RigidBody>()->velocity().y;
  std::printf("[crash] torso rises at %.1f m/s after the kick, bike at %.1f m/s\n", torsoRise, speed);
  EXPECT_GT(torsoRise, 3) << "kicked upwards";
  // Every part, not only the torso, must keep more than 30% of the bike's speed from before the
  // crash: over 3 m/s for a bike at 10. A ragdoll that appeared at rest would fail.
  for (const auto& part : ragdollParts(b))
    EXPECT_GT(part->velocity().x, 0.3f * speed) << "flies on with the bike";

  t.lab.runUntil(1.0, [] { return false; });
  // A broken joint is expected to be gone as a component, so an empty handle is the sign that the
  // bike came apart.
  EXPECT_FALSE(b.rearFork->getComponent<HingeJoint>());
  EXPECT_FALSE(b.rearWheel->getComponent<ConfigurableJoint>());
  EXPECT_FALSE(b.frontWheel->getComponent<ConfigurableJoint>());
  EXPECT_FALSE(b.frontFork->getComponent<ConfigurableJoint>());
  EXPECT_EQ(b.camPoint->transform().position(), anchorAt) << "the camera's anchor stays behind";
  EXPECT_EQ(b.hips->transform().localPosition(), hipsLocal) << "the bones are no longer pinned";
  EXPECT_EQ(b.tempPosition, hipsTarget) << "the hips follow stops";
}

TEST(Crash, LiftsThePartsConstraintsUnlessTheBikeIs2D) {
  for (const bool is2D : {true, false}) {
    SCOPED_TRACE(is2D ? "2D" : "3D");
    CrashLab t;
    BikeController& b = t.bike();
    // Set after the bike has started, so the two passes differ only in what the crash makes of the
    // flag.
    b.is2D = is2D;
    const std::vector<RigidBody*> parts = {b.body.tryGet(), b.frontFork->getComponent<RigidBody>().tryGet(),
                                           b.frontWheel->getComponent<RigidBody>().tryGet(),
                                           b.rearFork->getComponent<RigidBody>().tryGet(),
                                           b.rearWheel->getComponent<RigidBody>().tryGet()};
    // Each part is compared with its own earlier constraints in the 2D case, since they need not
    // share one value. In the 3D case all of them must end at 0, which means free on every axis.
    std::vector<int> before;
    for (const RigidBody* part : parts) before.push_back(part->constraints());
    b.crash = true;
    t.lab.frames(1);
    for (std::size_t i = 0; i < parts.size(); ++i)
      EXPECT_EQ(parts[i]->constraints(), is2D ? before[i] : 0) << parts[i]->object().name();
  }
}

TEST(Crash, OfARaceBikeLeavesTheRagdollAndTheEndOfTheRideToTheRace) {
  CrashLab t;
  t.rideFor(1.0);
  BikeController& b = t.bike();
  // The flag is raised only now, after an ordinary second of riding, so it is the crash itself
  // that has to look at it.
  b.multiplayer = true;
  b.crash = true;
  t.lab.frames(1);
  EXPECT_TRUE(b.crashed);
  EXPECT_FALSE(b.isControllable);
  EXPECT_EQ(b.camPoint->parent(), nullptr);
  EXPECT_EQ(t.crashSounds(), 1);
  EXPECT_TRUE(b.character->activeInHierarchy());
  EXPECT_FALSE(b.characterRagdoll->activeSelf());
  EXPECT_TRUE(b.bodyTrigger->activeSelf());
  // An infinite break force means that no load can break the swing arm's joint, so the race bike
  // stays whole.
  EXPECT_TRUE(std::isinf(b.rearFork->getComponent<HingeJoint>()->breakForce()));
  // Four seconds is past the 3 s after which a single ride would report its loss, so a count of
  // zero means that no report was scheduled.
  t.lab.runUntil(4.0, [] { return false; });
  EXPECT_EQ(t.counting->gameOvers, 0);
  EXPECT_TRUE(t.lab.jointsIntact(0.6f));
}

TEST(Crash, InMidAirHidesTheAirTimeLabelAndLeavesTheJumpUnpaid) {
  CrashLab t;
  BikeController& b = t.bike();
  t.lab.hold(true, false);
  // Stops at the first frame in which the jump scores, or gives up after 25 s. The two asserts
  // below catch the second case, where the rest of the test would check a bike on the ground.
  t.lab.runUntil(25.0, [&] { return b.jump.airScore > 0; });
  ASSERT_TRUE(b.ride.inAir) << "the ramp jump of Level1 lasts over a second";
  ASSERT_GT(b.jump.airScore, 0);
  const TextLabel& label = *t.lab.menu().AirTimeLabel;
  EXPECT_EQ(label.text, "Air Time\n  " + std::to_string(b.jump.airScore))
      << "the label shows the scoring jump";
  const ScaleTween& tween = *label.object().getComponent<ScaleTween>();
  EXPECT_TRUE(tween.forward());
  const int score = BikeController::score(t.lab.engine());
  b.crash = true;
  t.lab.frames(1);
  // Read after the crash frame and not before it, so that points counted within that frame are not
  // mistaken for counting that went on after the crash.
  const int unpaid = b.jump.airScore;
  // The two runs look at the label about 0.25 s and 0.35 s after the crash, just before and just
  // after the hide at 0.3 s.
  t.lab.runUntil(0.25, [] { return false; });
  EXPECT_TRUE(tween.forward()) << "the label stays for 0.3 s";
  t.lab.runUntil(0.1, [] { return false; });
  EXPECT_FALSE(tween.forward()) << "then shrinks away";
  // Leaves time for a late payment to appear, for example one made on touching down.
  t.lab.runUntil(3.0, [] { return false; });
  EXPECT_EQ(BikeController::score(t.lab.engine()), score) << "the jump's points are not paid";
  EXPECT_EQ(b.jump.airScore, unpaid) << "nor counted on";
  EXPECT_EQ(t.counting->airTimeHides, 1);
}

TEST(RiderRaise, LiftsTheRiderToItsJumpPoseAndBringsItBack) {
  CrashLab t;
  t.lab.frames(10);
  BikeController& b = t.bike();
  const Vec3 rest = b.poses.initPos;
  // Starts the raise by name and without any jump, so the movement is measured from a bike at
  // rest.
  ASSERT_TRUE(b.startSequence("CharJump"));
  float highest = 0;
  // The peak is collected frame by frame because the rider is already back down when the run ends;
  // a single reading afterwards would show only the rest pose.
  t.lab.runUntil(0.6, [&] {
    highest = std::max(highest, b.character->transform().localPosition().y - rest.y);
    return false;
  });
  EXPECT_NEAR(highest, 0.2f, 0.01f) << "up to jumpPosition";
  EXPECT_NEAR(glm::distance(b.character->transform().localPosition(), rest), 0, 0.01f) << "and back at rest";
}

// The angle of a ragdoll part about z relative to the part it hangs from, in degrees.
float bendOf(const RigidBody& part, const HingeJoint& joint) {
  // Taking out the rotation of the connected body leaves the bend at the joint alone, so a ragdoll
  // that tumbles as a whole does not count as bent. The joint must have a connected body.
  const Quat relative =
      glm::inverse(joint.connectedBody()->transform().rotation()) * part.transform().rotation();
  return glm::degrees(glm::eulerAngles(relative).z);
}

TEST(Crash, TheRagdollFlopsAndLandsInOnePiece) {
  CrashLab t;
  BikeController& b = t.crashAfter(1.5);
  std::vector<std::pair<const HingeJoint*, float>> bends;
  for (const auto& part : ragdollParts(b))
    if (auto joint = part->object().getComponent<HingeJoint>())
      bends.emplace_back(joint.tryGet(), bendOf(*part, *joint));
  // A part without a hinge would be left out of the bends without notice; the count makes sure
  // that just one, the hips, is missing.
  ASSERT_EQ(bends.size(), ragdollParts(b).size() - 1) << "every part but the hips hangs from another";
  float highest = -1e9f;
  t.lab.runUntil(5.0, [&] {
    highest = std::max(highest, b.characterRagdoll->child(1)->transform().position().y);
    return false;
  });

  float lowest = 1e9f, fastest = 0, mostBent = 0;
  for (const auto& part : ragdollParts(b)) {
    const Vec3 p = part->transform().position();
    // The ray starts 5 above the part and reaches 15 below it. Starting above matters for a part
    // that has sunk: the ray then still meets the surface, and a part 0.1 under it gives -0.1 and
    // fails.
    const auto ground = t.lab.trackRay(p + Vec3(0, 5, 0), {0, -1, 0}, 20);
    ASSERT_TRUE(ground) << part->object().name();
    const float above = p.y - ground->point.y;
    EXPECT_GT(above, 0) << part->object().name() << " is not under the ground";
    // The lowest part shows that the ragdoll reached the ground, while the fastest one shows that
    // all of it has come to rest.
    lowest = std::min(lowest, above);
    fastest = std::max(fastest, glm::length(part->velocity()));
  }
  for (const auto& [joint, start] : bends) {
    // Checked before the angle is used, since a joint that had let go would make the bend
    // meaningless.
    ASSERT_TRUE(joint->inWorld()) << "the rider's joints hold";
    const float turned = bendOf(*joint->object().getComponent<RigidBody>(), *joint) - start;
    // Angles wrap at 180, so the raw difference can be far too large: from 170 to -170 it is -340,
    // which the remainder folds to the true turn of 20.
    mostBent = std::max(mostBent, std::abs(std::remainder(turned, 360.0f)));
  }
  std::printf(
      "[crash] torso rose to %.2f m; at rest %.2f m above the ground, fastest part %.2f m/s, "
      "a joint bent %.0f deg from the seated pose\n",
      highest, lowest, fastest, mostBent);
  EXPECT_LT(lowest, 0.2f) << "it lies on the ground";
  EXPECT_LT(fastest, 0.3f) << "and comes to rest";
  EXPECT_GT(mostBent, 15) << "its limbs flop";
}

// The xy distance of two points: the ragdoll's limbs lie in the track plane a little
// outside the model's, so only the side view is compared.
float apartInPlane(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.y - b.y)); }

TEST(Crash, TheRagdollIsDrawnByTheRiderModelWhoseBonesLieOnItsBodies) {
  CrashLab t;
  // The ride before the crash gives the ragdoll speed, so the bones are checked on a body that is
  // thrown and tumbling, not on one that drops in place.
  BikeController& b = t.crashAfter(1.5);
  const SceneObject& ragdoll = *b.characterRagdoll;
  const auto drawn = ragdoll.getComponentsInChildren<MeshRenderer>();
  ASSERT_EQ(drawn.size(), 1u) << "no capsules or spheres, only the rider model";
  const MeshRenderer& rider = *drawn.front();
  EXPECT_EQ(rider.modelPath().path, "models/rider.glb");
  ASSERT_TRUE(rider.model());

  // Each limb from the joint it hangs from to its far end (the joint mirrored through the
  // body's centre), and the bones that must lie there.
  struct Limb {
    // The part names a physics body, the other two name bones of the drawn model. Torso and Head
    // have no end bone, so only their starting joint is compared.
    const char *part, *bone, *end;
  } limbs[] = {{"LeftUpperArm", "UpperArmL", "ForearmL"},
               {"LeftForearm", "ForearmL", "HandL"},
               {"RightUpperArm", "UpperArmR", "ForearmR"},
               {"RightForearm", "ForearmR", "HandR"},
               {"LeftThigh", "ThighL", "ShinL"},
               {"LeftShin", "ShinL", "FootL"},
               {"RightThigh", "ThighR", "ShinR"},
               {"RightShin", "ShinR", "FootR"},
               {"Torso", "Spine", nullptr},
               {"Head", "Head", nullptr}};
  // The times add up within one ride, so the pose is compared right after the swap, about 0.6 s
  // later and about 2.6 s later, each time with the limbs bent differently.
  for (const double seconds : {0.0, 0.6, 2.0}) {
    t.lab.runUntil(seconds, [] { return false; });
    SCOPED_TRACE(seconds);
    // The hips have no joint to measure from, so they are compared by position directly.
    EXPECT_LT(apartInPlane(rider.modelNode("Hips")->transform().position(),
                           ragdoll.findChild("Hips")->transform().position()),
              0.01f);
    for (const auto& l : limbs) {
      const Transform& part = ragdoll.findChild(l.part)->transform();
      // The anchor is in the part's own space, so it has to go through the part's transform before
      // it can be compared with a bone's world position.
      const Vec3 anchor = ragdoll.findChild(l.part)->getComponent<HingeJoint>()->anchor();
      EXPECT_LT(apartInPlane(rider.modelNode(l.bone)->transform().position(), part.transformPoint(anchor)),
                0.01f)
          << l.bone << " starts at the joint of " << l.part;
      if (l.end) {
        // Negating the anchor gives the far end only because the part's origin lies midway along
        // the limb: an anchor 0.15 above the centre puts the end 0.15 below it.
        EXPECT_LT(apartInPlane(rider.modelNode(l.end)->transform().position(), part.transformPoint(-anchor)),
                  0.01f)
            << l.end << " at the far end of " << l.part;
      }
    }
  }
}

}  // namespace
}  // namespace stuntline
