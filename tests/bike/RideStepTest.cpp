// The ride rules against a recording rig: the play gate, throttle, the forward brake that
// ends the step, reverse, leaning with the wheelie lift, the airborne rule at |v| <= 1,
// landings on and off "Ground", and the posture step's corrections and shifts.
#include <gtest/gtest.h>

#include <cmath>

#include "bike/RideStep.hpp"
#include "testing/FakeRideRig.hpp"

namespace stuntline::ride {
namespace {

using testing::FakeRideRig;
using On = FakeRideRig::Pushed::On;
using What = FakeRideRig::Pushed::What;

// Seconds per physics step handed to physicsStep. The throttle impulse scales with it: 60 * 0.02 =
// 1.2 per step.
constexpr double kStep = 0.02;

// GoogleTest builds a new fixture for every test, so state, input and rig start at their defaults.
// Within one test they carry over between steps, so a second step sees the flags the first one
// left, and the rig's records add up until the test clears or replaces them.
class RideStepTest : public ::testing::Test {
 protected:
  // Runs one physics step with the gate open and the lean slider at full unless told otherwise.
  // The slider reaches the lean as accleX = 2 * slider, so the default gives 2.
  StepEnd step(bool controllable = true, bool started = true, float slider = 1) {
    return physicsStep(state, input, k, {controllable, started, slider, kStep}, rig);
  }
  void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
  }

  FakeRideRig rig;
  State state;
  rider::InputFlags input;
  Strengths k;
};

// Either flag alone closes the gate. Throttle, lean and speed are all set, so an open gate would
// push, cast rays and move smooth away from 0.5. Only accleX changes, from 0 to 2 * 0.75 = 1.5,
// and the dirt is stopped.
TEST_F(RideStepTest, ClosedGateOnlyRefreshesTheLeanFactorAndStopsTheDirt) {
  for (auto [controllable, started] : {std::pair{false, true}, std::pair{true, false}}) {
    FakeRideRig fresh;
    rig = fresh;
    state = {.onGround = true, .inAir = false, .canJump = false, .smooth = 0.5f, .accleX = 0};
    input.accelerate = true;
    input.left = true;
    input.inputXValue = -1;
    rig.velocity = {10, 0, 0};
    EXPECT_EQ(step(controllable, started, 0.75f), StepEnd::Gated);
    EXPECT_FLOAT_EQ(state.accleX, 1.5f);
    EXPECT_EQ(rig.dirtStops, 1);
    EXPECT_TRUE(rig.pushes.empty());
    EXPECT_TRUE(rig.rays.empty());
    EXPECT_FLOAT_EQ(state.smooth, 0.5f);
    EXPECT_TRUE(state.onGround);
  }
}

// Both buttons are held, yet there is a single push: the throttle's, of -1.2 about z. Negative z
// is the driving direction, and the brake pushes the other way.
TEST_F(RideStepTest, ThrottleTurnsTheRearWheelAndWinsOverTheBrake) {
  input.accelerate = true;
  input.brake = true;
  rig.velocity = {5, 0, 0};
  rig.rayAnswers = {"Ground"};
  EXPECT_EQ(step(), StepEnd::Probed);
  ASSERT_EQ(rig.pushes.size(), 1u);
  EXPECT_EQ(rig.pushes[0].on, On::RearWheel);
  EXPECT_EQ(rig.pushes[0].mode, Push::Impulse);
  expectVec(rig.pushes[0].value, {0, 0, -60 * kStep});
  EXPECT_EQ(rig.hidden, 1);
  EXPECT_EQ(rig.releases, 2);
  EXPECT_TRUE(state.onGround);
}

// A forward speed of just 0.1 is enough to choose this branch. Its wheel impulse is 60 * 5000 =
// 300000, not scaled by the step length. The lean input is set to show that the early return skips
// it: two pushes, no ray, and no call that starts or stops the dirt.
TEST_F(RideStepTest, ForwardBrakeOnTheGroundEndsTheStepBeforeLeanAndProbe) {
  input.brake = true;
  input.left = true;
  input.leftORright = true;
  input.inputXValue = -1;
  state.onGround = true;
  rig.velocity = {0.1f, 0, 0};
  EXPECT_EQ(step(), StepEnd::ForwardBrake);
  ASSERT_EQ(rig.pushes.size(), 2u);
  EXPECT_EQ(rig.pushes[0].on, On::RearWheel);
  expectVec(rig.pushes[0].value, {0, 0, 60 * 5000});
  EXPECT_EQ(rig.pushes[0].mode, Push::Impulse);
  EXPECT_EQ(rig.pushes[1].on, On::Body);
  EXPECT_EQ(rig.pushes[1].what, What::Force);
  EXPECT_EQ(rig.pushes[1].mode, Push::Acceleration);
  expectVec(rig.pushes[1].value, {-95, 0, 0});
  EXPECT_TRUE(rig.rays.empty());
  EXPECT_EQ(rig.dirtAtWheel + rig.dirtStops, 0);
  // The bike left the ground meanwhile: it is not marked airborne while the brake holds.
  EXPECT_FALSE(state.inAir);
}

// The three ways to miss the forward brake: no forward speed, rolling backwards, or being airborne
// even at speed 8. The wheel then gets 60 instead of 300000, and the step goes on to the ground
// probe.
TEST_F(RideStepTest, BrakeAtRestBackwardsOrInTheAirDrivesTheWheelBackwards) {
  struct Case {
    Vec3 v;
    bool inAir;
  } cases[] = {{{0, 0, 0}, false}, {{-3, 0, 0}, false}, {{8, 0, 0}, true}};
  for (const auto& c : cases) {
    rig = FakeRideRig{};
    state = {};
    state.inAir = c.inAir;
    input = {};
    input.brake = true;
    // Only the first push is checked below, so other pushes in the same step do not matter here.
    rig.velocity = c.v;
    EXPECT_EQ(step(), StepEnd::Probed);
    ASSERT_FALSE(rig.pushes.empty());
    EXPECT_EQ(rig.pushes[0].on, On::RearWheel);
    expectVec(rig.pushes[0].value, {0, 0, 60});
  }
}

// Dirt needs both throttle and onGround. The flag is cleared by hand for the second step because
// the first step's probe found ground; the third step drops the throttle and stops the dirt again.
TEST_F(RideStepTest, DirtFollowsTheRearWheelOnlyOnGround) {
  input.accelerate = true;
  state.onGround = true;
  rig.rayAnswers = {"Ground"};
  step();
  EXPECT_EQ(rig.dirtAtWheel, 1);
  state.onGround = false;
  step();
  EXPECT_EQ(rig.dirtAtWheel, 1);
  EXPECT_EQ(rig.dirtStops, 1);
  input.accelerate = false;
  step();
  EXPECT_EQ(rig.dirtStops, 2);
}

// A left lean has a negative inputXValue, which the negative strength turns into a positive,
// nose-up torque. The lift is 30 upwards, applied 0.5 below the front wheel's height, with the z
// of the body's position.
TEST_F(RideStepTest, LeaningBackOnTheGroundTorquesAndLiftsAtTheFrontWheel) {
  input.left = true;
  input.leftORright = true;
  input.inputXValue = -1;
  rig.velocity = {10, 0, 0};
  rig.bodyPos = {0, 1, 0.3f};
  rig.rayAnswers = {"Ground"};
  step(true, true, 0.5f);  // accleX 1
  ASSERT_EQ(rig.pushes.size(), 2u);
  EXPECT_EQ(rig.pushes[0].on, On::Body);
  EXPECT_EQ(rig.pushes[0].mode, Push::Force);
  expectVec(rig.pushes[0].value, {0, 0, 1 * 0.02f * -1 * 20 * -120});  // +48, nose up
  EXPECT_EQ(rig.pushes[1].on, On::BodyAt);
  expectVec(rig.pushes[1].value, {0, 30 * 100 / 100.0f, 0});
  expectVec(rig.pushes[1].point, {1, 0.4f - 0.5f, 0.3f});
}

// Air and ground use different strengths: with accleX 2 and input 0.5 the torque is -120 in the
// air and -48 on the ground, nose down both times. Neither case adds a lift.
TEST_F(RideStepTest, LeaningInTheAirAndForwardHasNoLift) {
  input.right = true;
  input.leftORright = true;
  input.inputXValue = 0.5f;
  state.inAir = true;
  rig.velocity = {10, 0, 0};
  step(true, true, 1);  // accleX 2
  ASSERT_GE(rig.pushes.size(), 1u);
  expectVec(rig.pushes[0].value, {0, 0, 2 * 0.02f * 0.5f * 15 * -400});
  for (const auto& p : rig.pushes) EXPECT_NE(p.on, On::BodyAt);

  rig.pushes.clear();
  // With no ray answered at speed 10 the first step leaves the bike airborne, so the flag must be
  // reset to reach the ground strengths.
  state.inAir = false;
  step(true, true, 1);
  ASSERT_EQ(rig.pushes.size(), 1u);
  expectVec(rig.pushes[0].value, {0, 0, 2 * 0.02f * 0.5f * 20 * -120});
}

// The slider scales only the torque. At 0 the torque is still pushed, with value 0, and the second
// push stays. Setting left without leftORright is enough to lean here.
TEST_F(RideStepTest, SliderAtZeroLeansNothing) {
  input.left = true;
  input.inputXValue = -1;
  rig.velocity = {10, 0, 0};
  step(true, true, 0);
  ASSERT_EQ(rig.pushes.size(), 2u);
  EXPECT_FLOAT_EQ(rig.pushes[0].value.z, 0);
}

TEST_F(RideStepTest, AirborneOnlyWhenBothRaysMissAboveWalkingPace) {
  rig.up = {0, 1, 0};
  rig.velocity = {0.6f, 0.8f, 0};  // |v| = 1 exactly
  state.onGround = true;
  step();
  ASSERT_EQ(rig.rays.size(), 2u);
  expectVec(rig.rays[0].origin, rig.rearPos);
  expectVec(rig.rays[0].direction, {0, -1, 0});
  EXPECT_FLOAT_EQ(rig.rays[0].length, 0.4f + 0.2f);
  expectVec(rig.rays[1].origin, rig.frontPos);
  EXPECT_FLOAT_EQ(rig.rays[1].length, 0.35f + 0.2f);
  EXPECT_FALSE(state.inAir);
  EXPECT_TRUE(state.onGround);
  EXPECT_EQ(rig.airborne, 0);

  rig.velocity = {0.61f, 0.8f, 0};
  step();
  EXPECT_TRUE(state.inAir);
  EXPECT_FALSE(state.onGround);
  EXPECT_EQ(rig.airborne, 1);
}

// The bike pitched nose up by `pitch` degrees, its lower wheel's lowest point `clearance`
// above a flat ground at y = 0 (wheel radius 0.33, wheelbase 1.5).
void pose(FakeRideRig& rig, float pitch, float clearance) {
  const float a = glm::radians(pitch);
  const Vec3 forward{std::cos(a), std::sin(a), 0};
  rig.up = {-std::sin(a), std::cos(a), 0};
  rig.rearHalf = rig.frontHalf = 0.33f;
  rig.rearPos = {0, 0.33f + clearance, 0};
  rig.frontPos = rig.rearPos + forward * 1.5f;
  if (rig.frontPos.y < rig.rearPos.y) {  // nose down: the front wheel is the low one
    rig.frontPos = rig.rearPos;
    rig.rearPos = rig.frontPos - forward * 1.5f;
  }
  rig.bodyPos = rig.rearPos + forward * 0.75f + rig.up * 0.3f;
  rig.groundY = 0;
}

TEST_F(RideStepTest, AWheelOnTheGroundKeepsTheBikeGroundedAtAnyPitch) {
  // Up to and past vertical on the back wheel, and back down on the front one (a stoppie):
  // a wheel touches, so no step is airborne and no air time runs.
  for (const float pitch : {0.0f, 45.0f, 80.0f, 95.0f, 103.0f, 120.0f, 150.0f, -60.0f, -100.0f}) {
    rig = FakeRideRig{};
    state = {};
    state.onGround = true;
    pose(rig, pitch, 0.05f);
    rig.velocity = {4, 0, 0};
    for (int i = 0; i < 50 * 11; ++i) step();
    EXPECT_FALSE(state.inAir) << "pitch " << pitch;
    EXPECT_TRUE(state.onGround) << "pitch " << pitch;
    EXPECT_EQ(rig.airborne, 0) << "pitch " << pitch;
  }
}

TEST_F(RideStepTest, AJumpIsAirborneAtAnyPitchAndEndsOnTheFirstWheelDown) {
  for (const float pitch : {0.0f, 30.0f, 103.0f, 180.0f, 250.0f}) {
    rig = FakeRideRig{};
    state = {};
    state.onGround = true;
    rig.velocity = {8, 2, 0};
    pose(rig, pitch, 3);
    for (int i = 0; i < 60; ++i) step();
    EXPECT_TRUE(state.inAir) << "pitch " << pitch;
    EXPECT_EQ(rig.airborne, 60) << "pitch " << pitch;
    EXPECT_EQ(rig.landings, 0);
    pose(rig, pitch < 90 ? pitch : 20, 0.1f);
    step();
    EXPECT_FALSE(state.inAir) << "pitch " << pitch;
    EXPECT_EQ(rig.landings, 1) << "pitch " << pitch;
  }
}

// A hit on either ray clears inAir, whatever its tag, and the landing is reported only on that
// change from air to contact. onGround needs the "Ground" tag, so landing on something else leaves
// both flags false.
TEST_F(RideStepTest, AnyColliderEndsAJumpButOnlyGroundRaisesDirt) {
  state.inAir = true;
  rig.velocity = {10, 0, 0};
  rig.rayAnswers = {std::nullopt, "Untagged"};  // the rear misses, the front finds a container
  step();
  EXPECT_FALSE(state.inAir);
  EXPECT_FALSE(state.onGround);
  EXPECT_EQ(rig.landings, 1);

  rig.rayAnswers = {"Ground"};
  step();
  EXPECT_TRUE(state.onGround);
  EXPECT_EQ(rig.landings, 1) << "no payout without air time";
}

TEST_F(RideStepTest, TheSpinOfTheWholeBikeIsDampedAtTheBodysAngularDrag) {
  // The share of the pitch inertia the body's own drag misses gets the same drag as a
  // torque against the spin, on the ground and in the air, whatever the input.
  struct Case {
    bool inAir;
    float spin;
  } cases[] = {{true, 3}, {true, -5}, {false, 1.5f}};
  for (const auto& c : cases) {
    rig = FakeRideRig{};
    state = {};
    state.inAir = c.inAir;
    input = {};
    rig.velocity = {10, 0, 0};
    rig.spin = c.spin;
    rig.swing = 12;
    rig.angularDrag = 0.4f;
    step();
    ASSERT_FALSE(rig.pushes.empty());
    EXPECT_EQ(rig.pushes[0].on, On::Body);
    EXPECT_EQ(rig.pushes[0].what, What::Torque);
    EXPECT_EQ(rig.pushes[0].mode, Push::Force);
    expectVec(rig.pushes[0].value, {0, 0, -0.4f * 12 * c.spin});
  }
}

// smooth is speed squared * 0.02 * 2, held within 0.3 to 1. Speed 1 gives 0.04 and is raised to
// 0.3, speed 5 just reaches 1, and speed 4 gives 0.64 unclamped.
TEST_F(RideStepTest, SmoothIsLimitedToItsRange) {
  rig.velocity = {1, 0, 0};
  step();
  EXPECT_FLOAT_EQ(state.smooth, 0.3f);
  rig.velocity = {5, 0, 0};  // 25 * 0.02 * 2 = 1
  step();
  EXPECT_FLOAT_EQ(state.smooth, 1.0f);
  rig.velocity = {4, 0, 0};
  step();
  EXPECT_FLOAT_EQ(state.smooth, 16 * 0.02f * 2);
}

// Adds the posture step to the same state, input and rig, with poses built from a rider rest
// position of (0, 0.5, 0).
class PostureTest : public RideStepTest {
 protected:
  void posture(double dt = 0.025) { postureStep(state, input, k, poses, dt, rig); }
  Poses poses = Poses::from({0, 0.5f, 0}, {0, 0, 0});
};

// The rider's poses are offsets from that rest position: 0.4 forward, 0.2 back, 0.2 up for the
// jump, and forward and up together for the flip.
TEST_F(PostureTest, PosesComeFromTheRestPosition) {
  expectVec(poses.frontTargetPosition, {0.4f, 0.5f, 0});
  expectVec(poses.backTargetPosition, {-0.2f, 0.5f, 0});
  expectVec(poses.frontFlipPostion, {0.4f, 0.7f, 0});
  expectVec(poses.jumpPosition, {0, 0.7f, 0});
  expectVec(poses.newCenterOfMassPosition, {2, -0.85f, 0});
}

// Both ends of the range are strict: 40 and 180 get no torque, 41 does. The correction is 15 * -80
// * 0.025 = -30, so it scales with the frame time.
TEST_F(PostureTest, NoseDownCorrectionOnlyInTheAirWithoutLeanBetween40And180) {
  struct Case {
    float z;
    bool inAir, lean, pushes;
  } cases[] = {{90, true, false, true},  {40, true, false, false},  {180, true, false, false},
               {41, true, false, true},  {90, false, false, false}, {90, true, true, false},
               {300, true, false, false}};
  for (const auto& c : cases) {
    // The rig keeps its pushes, so each case needs a new one, or an earlier torque would count for
    // it.
    rig = FakeRideRig{};
    rig.eulerZ = c.z;
    state = {};
    state.inAir = c.inAir;
    input = {};
    input.leftORright = c.lean;
    posture(0.025);
    const bool torqued = !rig.pushes.empty();
    EXPECT_EQ(torqued, c.pushes) << "z " << c.z;
    if (torqued) expectVec(rig.pushes[0].value, {0, 0, 15 * -80 * 0.025f});
  }
}

TEST_F(PostureTest, RiderShiftsAndCentreOfMassMovesOnlyWhileBrakingForward) {
  // In the air nose up: forward and up, and the next idle frame skips the return once.
  state.inAir = true;
  rig.eulerZ = 60;
  posture(0.1);
  // In 0.1 s the rider covers 0.3 of the way to the flip pose: x 0.4 * 0.3 = 0.12, y 0.5 + 0.2 *
  // 0.3 = 0.56.
  expectVec(rig.character, {0.5f * 0 + 0.4f * 0.3f, 0.5f + 0.2f * 0.3f, 0});
  EXPECT_TRUE(state.canJump);
  state.inAir = false;
  const Vec3 before = rig.character;
  posture(0.1);
  expectVec(rig.character, before);
  EXPECT_FALSE(state.canJump);

  // Throttle: back, the centre of mass stays.
  rig = FakeRideRig{};
  // Placed away from rest so that any move of the centre of mass would show.
  rig.com = {1, 0, 0};
  input = {};
  input.accelerate = true;
  input.brake = true;
  posture(0.5);
  expectVec(rig.character, {-0.1f, 0.5f, 0});
  expectVec(rig.com, {1, 0, 0});

  // Forward brake without lean: rider forward, centre of mass to its braking place.
  input = {};
  input.brake = true;
  rig = FakeRideRig{};
  // The posture step takes the forward motion from the rear wheel's x velocity; the body's
  // velocity is not set here.
  rig.rearVelocityX = 2;
  posture(0.02);
  // Half of the way in a single 0.02 s frame, whereas the idle return below needs 0.25 s for half.
  expectVec(rig.com, Vec3(2, -0.85f, 0) * 0.5f);
  // ... with a lean the centre of mass stays.
  rig.com = {0, 0, 0};
  input.leftORright = true;
  posture(0.02);
  expectVec(rig.com, {0, 0, 0});

  // Idle on the ground: both go back toward their rest values.
  input = {};
  rig.com = {2, -0.85f, 0};
  posture(0.25);
  expectVec(rig.com, Vec3(2, -0.85f, 0) * 0.5f);
}

}  // namespace
}  // namespace stuntline::ride
