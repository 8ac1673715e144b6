// The drawing components in headless runs: smooth follow, particles, animation clips
// chosen by animator parameters, IK goals, the cut-scene timeline, meshes, and content
// loads that stop at a missing or broken texture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>

#include "platform/render/Animation.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderModule.hpp"
#include "platform/render/RenderService.hpp"
#include "platform/render/SideFollow.hpp"
#include "platform/render/SmoothFollow.hpp"
#include "platform/render/TimelinePlayer.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own under the temp directory, named after the test, and an engine
// with rendering installed. The members are built in the order they are declared and destroyed in
// reverse, so the content, which is handed the engine and the registry, goes before them.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    root =
        fs::temp_directory_path() /
        ("stuntline-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left this folder behind; stale files would count as
    // content here.
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "textures");
    content = std::make_unique<Content>(engine, registry, root);
    installRender(engine, registry, *content, true);
  }
  ~RenderTest() override { fs::remove_all(root); }

  template <class T>
  T& add(const char* name, const Vec3& at = Vec3(0)) {
    // The position is set before the component is added, so the component's first frame already
    // starts from it. The tests keep the returned reference after this local pointer is gone,
    // which relies on the engine holding the object.
    auto o = engine.createObject(name);
    o->transform().setPosition(at);
    return *o->addComponent<T>();
  }
  // A 1 s cut-scene on the camera of either follow: it takes the camera over and holds its
  // last pose; half way through, the camera is half way along it.
  template <class Follow>
  void expectCutSceneTakesOver(Follow& follow) {
    // The word template is needed because the type of follow depends on the parameter Follow.
    auto& cut = *follow.object().template addComponent<TimelinePlayer>();
    cut.times = {0, 1};
    cut.positions = {{0, 10, 0}, {10, 10, 0}};
    frames(1);
    cut.play();
    // 30 frames of 1/60 s are 0.5 s, so x should be 10 x 0.5 = 5. The tolerance of 0.2 leaves room
    // for one frame more or less, which is about 0.17.
    frames(30);
    EXPECT_NEAR(follow.transform().position().x, 5, 0.2f);
    // 1.5 s have now passed since play(), half a second more than the clip lasts, so a follow that
    // took the camera back at the end would show in the position.
    frames(60);
    EXPECT_FALSE(cut.isPlaying());
    EXPECT_NEAR(follow.transform().position().x, 10, 1e-4f);
    EXPECT_NEAR(follow.transform().position().y, 10, 1e-4f);
  }
  // The time step is passed in and not read from a clock, so 60 frames are one second however fast
  // the machine is.
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }

  fs::path root;
  Engine engine;
  ComponentRegistry registry;
  std::unique_ptr<Content> content;
};

TEST_F(RenderTest, SmoothFollowConvergesBehindAndAboveItsTargetAndLooksAtIt) {
  auto target = engine.createObject("Bike");
  target->transform().setPosition({10, 2, 0});
  SmoothFollow& follow = add<SmoothFollow>("Camera", {-30, 20, 5});
  follow.target = target->handle();
  follow.distance = 18;
  follow.height = 4;
  follow.damping = 3;
  // The camera starts more than 40 units away, so after a single frame it can only be this close
  // by being placed there, not by easing.
  frames(1);
  // The target at (10, 2, 0), raised by the height 4 and moved back along -z by the distance 18.
  const Vec3 wanted(10, 6, -18);
  EXPECT_LT(glm::length(follow.transform().position() - wanted), 1e-4f);  // placed at once

  target->transform().setPosition({20, 2, 0});  // the bike moves on: the camera eases after it
  // The wanted point moved 10 units in x. More than 5 of them must be left after one frame, which
  // rules out a second jump.
  frames(1);
  const float gap1 = glm::length(follow.transform().position() - Vec3(20, 6, -18));
  EXPECT_GT(gap1, 5.0f);
  frames(180);
  EXPECT_LT(glm::length(follow.transform().position() - Vec3(20, 6, -18)), 0.01f);
  // The camera aims at the target itself, not at a point raised by the height. A dot product over
  // 0.9999 means less than about 0.8 degrees off.
  const Vec3 look = glm::normalize(Vec3(20, 2, 0) - follow.transform().position());
  EXPECT_GT(glm::dot(follow.transform().forward(), look), 0.9999f);
}

TEST_F(RenderTest, CutSceneTakesTheCameraFromTheFollowAndHoldsTheLastPose) {
  auto target = engine.createObject("Bike");
  SmoothFollow& follow = add<SmoothFollow>("Camera");
  follow.target = target->handle();
  expectCutSceneTakesOver(follow);
}

TEST_F(RenderTest, SideFollowStaysSquareToThePlaneLeadsTheWayOfTravelAndDrawsBackInTheAir) {
  auto target = engine.createObject("Bike");
  target->transform().setPosition({10, 2, 0});
  SideFollow& follow = add<SideFollow>("Camera", {-30, 20, 5});
  follow.target = target->handle();
  // No lead yet, as the target has not moved: the view stands 1 above it and 8 in front.
  frames(1);
  // Placed at once, in front of the plane, looking straight along +z.
  EXPECT_LT(glm::length(follow.transform().position() - Vec3(10, 3, -8)), 1e-4f);
  EXPECT_GT(glm::dot(follow.transform().forward(), Vec3(0, 0, 1)), 0.99999f);

  // Riding on at 12 m/s along +x: the view eases to lead by `lookAhead`.
  const auto ride = [&](int n, float vx) {
    // Only the position is changed, so the speed shows as movement between frames: at 12 m/s, 12 /
    // 60 = 0.2 units in each.
    for (int i = 0; i < n; ++i) {
      target->transform().setPosition(target->transform().position() + Vec3(vx / 60, 0, 0));
      frames(1);
    }
  };
  ride(1, 12);
  EXPECT_LT(follow.transform().position().x - target->transform().position().x, 0.5f);  // no jump
  // 3 s of steady riding are enough for the lead to settle at 2.5.
  ride(180, 12);
  EXPECT_NEAR(follow.transform().position().x - target->transform().position().x, 2.5f, 0.01f);
  ride(180, -12);  // backwards: the lead swaps sides
  EXPECT_NEAR(follow.transform().position().x - target->transform().position().x, -2.5f, 0.01f);

  follow.airborne = true;
  // With a speed of 0 the target stays put, so what changes in z comes from the airborne flag. One
  // frame may move the view less than 0.1 back from -8.
  ride(1, 0);
  EXPECT_GT(follow.transform().position().z, -8.1f);  // a zoom that eases, not a cut
  // 10 s let the view settle 3 units further back, at -11.
  ride(600, 0);
  EXPECT_NEAR(follow.transform().position().z, -11, 0.01f);
  EXPECT_GT(glm::dot(follow.transform().forward(), Vec3(0, 0, 1)), 0.99999f);
}

TEST_F(RenderTest, CutSceneTakesTheCameraFromTheSideFollow) {
  auto target = engine.createObject("Bike");
  SideFollow& follow = add<SideFollow>("Camera");
  follow.target = target->handle();
  expectCutSceneTakesOver(follow);
}

TEST_F(RenderTest, ParticleEmitCountsRateStopAndCap) {
  ParticleSystem& p = add<ParticleSystem>("Dirt");
  // Without a steady rate, the burst of 5 is all there is to count.
  p.setEmissionRate(0);
  // Long enough that nothing dies during the first checks, so the live count and the total emitted
  // stay equal up to the cap.
  p.lifetime = 10;
  p.emit(5);
  EXPECT_EQ(p.particleCount(), 5u);
  p.setEmissionRate(50);
  frames(60);  // one second at 50 a second
  // 5 from the burst and 50 from one second at the rate.
  EXPECT_EQ(p.emittedTotal(), 55u);
  p.stop();
  // Half a second would add 25 more if the rate still ran.
  frames(30);
  EXPECT_EQ(p.emittedTotal(), 55u);
  p.emit(3);  // bursts work while stopped
  EXPECT_EQ(p.emittedTotal(), 58u);
  p.maxParticles = 60;
  // 58 are alive and the cap is 60, so only 2 of these 100 find room.
  p.emit(100);
  EXPECT_EQ(p.particleCount(), 60u);
  p.lifetime = 0.1f;
  p.emit(1);                         // no room
  // 800 frames are about 13.3 s, past the longest life of 12 s. The count can reach 0 only because
  // stop() still holds; the rate of 50 would refill it.
  frames(800);                       // every particle lives out its time (at most 1.2 x 10 s)
  EXPECT_EQ(p.particleCount(), 0u);  // all lived out their time
  // A negative rate is stored as 0.
  p.setEmissionRate(-4);
  EXPECT_EQ(p.emissionRate(), 0);
}

TEST_F(RenderTest, AnimatorBoolParametersSelectClips) {
  auto o = engine.createObject("Container");
  // Adds a clip of one second that moves the object from y = 0 to the given y, so the height tells
  // which clip was played and how far.
  auto clip = [&](const char* name, float y, bool loop) {
    auto c = o->addComponent<AnimationClip>();
    c->name = name;
    c->times = {0, 1};
    c->positions = {{0, 0, 0}, {0, y, 0}};
    c->loop = loop;
  };
  clip("Idle", 0, true);
  clip("Down", -3, false);
  clip("Rotate", 5, false);
  auto anim = std::make_shared<Animator>();
  // Parameters and clips pair up by position: IsDown chooses Down and IsRotate chooses Rotate. The
  // order is also the priority.
  anim->parameters = {"IsDown", "IsRotate"};
  anim->clips = {"Down", "Rotate"};
  anim->defaultClip = "Idle";
  o->attach(anim, Animator::kTypeName);
  frames(2);
  // No parameter is true, so the default clip plays.
  EXPECT_EQ(anim->currentClip(), "Idle");
  anim->setBool("IsRotate", true);
  // 1.5 s is longer than the clip's one second; as it does not loop, it stays on its last key.
  frames(90);
  EXPECT_EQ(anim->currentClip(), "Rotate");
  EXPECT_NEAR(o->transform().localPosition().y, 5, 1e-4f);  // played to its end, held
  // IsRotate is still true here, so both parameters ask for their clip and the order decides.
  anim->setBool("IsDown", true);                            // the first true parameter wins
  frames(1);
  EXPECT_EQ(anim->currentClip(), "Down");
  EXPECT_TRUE(anim->getBool("IsDown"));
  anim->setBool("IsUp", true);  // not a parameter: logged, nothing changes
  EXPECT_TRUE(engine.log().contains("Animator: no parameter 'IsUp' on Container"));
  EXPECT_FALSE(anim->getBool("IsUp"));
}

TEST_F(RenderTest, LegacyAnimationPlaysItsDefaultClipOnce) {
  auto o = engine.createObject("Ramp");
  auto c = o->addComponent<AnimationClip>();
  c->name = "Drop";
  c->times = {0, 0.5f};
  // This clip has rotations but no positions; either kind of key works alone.
  c->rotations = {{0, 0, 0}, {0, 0, 40}};
  auto legacy = std::make_shared<LegacyAnimation>();
  legacy->clip = "Drop";
  o->attach(legacy, LegacyAnimation::kTypeName);
  frames(5);
  EXPECT_FALSE(legacy->isPlaying());  // not played automatically
  legacy->play();
  EXPECT_TRUE(legacy->isPlaying());
  // One second is twice the length of the clip, so it has ended and its last angle must remain.
  frames(60);
  EXPECT_FALSE(legacy->isPlaying());
  EXPECT_NEAR(o->transform().localEulerAngles().z, 40, 1e-3f);
  // A name that matches no clip is answered with false.
  EXPECT_FALSE(legacy->play("Missing"));
}

TEST_F(RenderTest, IkGoalsPinLimbsByWeightAfterTheIkPass) {
  auto rider = engine.createObject("Rider");
  // The hand hangs on a rider at the origin, so its world position starts at zero and shows the
  // pull of the goal alone.
  auto hand = engine.createObject("Hand", rider.get());
  auto anim = rider->addComponent<Animator>();
  anim->rightHand = hand->handle();
  anim->setIkPosition(Animator::IkGoal::RightHand, {4, 0, 0});
  // Half weight puts the hand half way between its own place and the goal: from 0 towards 4 gives
  // 2.
  anim->setIkPositionWeight(Animator::IkGoal::RightHand, 0.5f);
  anim->setIkPosition(Animator::IkGoal::LeftHand, {9, 9, 9});  // no bone: nothing to move
  anim->setIkPositionWeight(Animator::IkGoal::LeftHand, 1);
  frames(1);
  EXPECT_NEAR(hand->transform().position().x, 2, 1e-5f);
  anim->setIkPositionWeight(Animator::IkGoal::RightHand, 1);
  frames(1);
  EXPECT_NEAR(hand->transform().position().x, 4, 1e-5f);
}

TEST_F(RenderTest, RenderersOwnTheirMaterialsAndTheFrameGathersWhatIsLive) {
  MeshRenderer& a = add<MeshRenderer>("BikeBody");
  MeshRenderer& b = add<MeshRenderer>("BikerBody");
  add<Camera>("Camera", {0, 0, -10});
  ParticleSystem& p = add<ParticleSystem>("Dust");
  // The rate is turned off so that exactly the 4 particles of the burst are gathered below.
  p.setEmissionRate(0);
  p.emit(4);
  a.material().setTexture(kMainTexture, "textures/bike2.png");
  EXPECT_EQ(a.material().mainTexture(), "textures/bike2.png");
  EXPECT_EQ(b.material().mainTexture(), "");
  EXPECT_EQ(a.mesh(), b.mesh());  // primitives are shared, materials are not
  // An inactive object must drop out of the gathered frame, which leaves one mesh of the two.
  b.object().setActive(false);
  // The scene is gathered without running a frame, so no particle has aged or died.
  const FrameScene f = engine.service<RenderService>()->gather(engine);
  EXPECT_TRUE(f.hasCamera);
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].texture, "textures/bike2.png");
  EXPECT_EQ(f.particles.size(), 4u);
  // Without a window there is no picture to save, and the returned text says so.
  EXPECT_NE(engine.service<RenderService>()->screenshot(root / "x.png").find("headless"), std::string::npos);
}

TEST_F(RenderTest, TexturesComeFromTheFirstContentFolderThatHoldsThem) {
  // This folder lies beside the fixture's root, not inside it, so the destructor does not remove
  // it and the test has to.
  const fs::path generated = root.string() + "-generated";
  fs::create_directories(generated / "textures");
  // The images differ in width, 4 against 1, so the width tells which folder a texture came from.
  // The pixels take 4 bytes each.
  PixelImage wide{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 200)};
  PixelImage small{1, 1, std::vector<std::uint8_t>(4, 50)};
  writePng(generated / "textures/made.png", wide);
  writePng(generated / "textures/both.png", wide);
  writePng(root / "textures/both.png", small);
  RenderService service(std::make_unique<NullRenderDevice>(), ContentFolders(root, {generated}));
  ASSERT_NE(service.image("textures/made.png"), nullptr);
  EXPECT_EQ(service.image("textures/made.png")->width, 4);
  ASSERT_NE(service.image("textures/both.png"), nullptr);
  EXPECT_EQ(service.image("textures/both.png")->width, 1);  // the content folder's
  EXPECT_EQ(service.image("textures/none.png"), nullptr);
  fs::remove_all(generated);
}

// The device lets a texture's pixels go once it holds the texture; asked for again, they
// are read again from the file (and a missing one stays missing).
TEST_F(RenderTest, AReleasedTextureIsReadAgainWhenAskedFor) {
  writePng(root / "textures/t.png", PixelImage{2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 90)});
  RenderService service(std::make_unique<NullRenderDevice>(), ContentFolders(root));
  ASSERT_NE(service.image("textures/t.png"), nullptr);
  EXPECT_EQ(service.image("textures/t.png")->width, 2);
  service.release("textures/t.png");
  // The file now holds an image of another size, so a width of 5 can only come from a second read,
  // and a width of 2 would be the old pixels.
  writePng(root / "textures/t.png", PixelImage{5, 1, std::vector<std::uint8_t>(5 * 1 * 4, 10)});
  ASSERT_NE(service.image("textures/t.png"), nullptr);
  EXPECT_EQ(service.image("textures/t.png")->width, 5);
  // Releasing a name that was never loaded must not make it exist.
  service.release("textures/none.png");
  EXPECT_EQ(service.image("textures/none.png"), nullptr);
}

TEST(Meshes, PrimitivesAreClosedAndFaceOutwards) {
  for (const char* name : {"box", "cylinder", "sphere", "capsule"}) {
    const MeshData m = makePrimitive(name);
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 c = m.vertices[m.indices[i + 2]].position;
      // By the right-hand rule, the cross product points to the side from which a, b, c run
      // counter-clockwise. These solids lie around the origin, so on an outward triangle it does
      // not point against the direction from the origin to the triangle's middle.
      const Vec3 n = glm::cross(b - a, c - a);
      // A triangle with two corners in one place has no area and so no side to face.
      if (glm::length(n) < 1e-9f) continue;  // the poles of a sphere
      EXPECT_GE(glm::dot(n, (a + b + c) / 3.0f), 0) << name << " triangle " << i / 3;
    }
  }
  // The one-sided flats face the way they say: the quad +z, the disc -z (towards a camera
  // looking along +z), every triangle of them, with their normals.
  const std::pair<const char*, Vec3> flats[] = {{"quad", {0, 0, 1}}, {"disc", {0, 0, -1}}};
  for (const auto& [name, facing] : flats) {
    const MeshData m = makePrimitive(name);
    ASSERT_FALSE(m.indices.empty()) << name;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 c = m.vertices[m.indices[i + 2]].position;
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), facing), 0) << name << " triangle " << i / 3;
    }
    for (const Vertex& v : m.vertices) EXPECT_EQ(v.normal, facing) << name;
  }
  const MeshData disc = makePrimitive("disc");
  // The radius is 0.5, so the disc is one unit across; the small extra allows for rounding.
  for (const Vertex& v : disc.vertices) EXPECT_LE(glm::length(v.position), 0.5f + 1e-6f);
  // Three points give 2 vertices each, so 6, and the 2 stretches between them give 2 triangles
  // each, so 12 indices.
  const MeshData ribbon = makeRibbon({{0, 0, 0}, {5, 1, 0}, {10, 0, 0}}, 4);
  EXPECT_EQ(ribbon.vertices.size(), 6u);
  EXPECT_EQ(ribbon.indices.size(), 12u);
  // The slopes rise 1 in 5, so the normals lean only a little; upright ones have y near 0.98.
  for (const Vertex& v : ribbon.vertices) EXPECT_GT(v.normal.y, 0.9f);
  // A single point has no stretch to span, so nothing is drawn.
  EXPECT_TRUE(makeRibbon({{0, 0, 0}}, 4).indices.empty());

  // With a depth, the near side is filled down below the lowest point, facing the camera.
  const MeshData solid = makeRibbon({{0, 0, 0}, {5, 1, 0}, {10, -1, 0}}, 4, 30);
  // The side adds as much again as the top: 6 vertices and 12 indices.
  ASSERT_EQ(solid.vertices.size(), 12u);
  ASSERT_EQ(solid.indices.size(), 24u);
  // The top's 12 indices come first, so the side's triangles start at 12.
  for (std::size_t i = 12; i < solid.indices.size(); i += 3) {
    const Vec3 a = solid.vertices[solid.indices[i]].position,
               b = solid.vertices[solid.indices[i + 1]].position,
               c = solid.vertices[solid.indices[i + 2]].position;
    EXPECT_LT(glm::normalize(glm::cross(b - a, c - a)).z, -0.999f) << "side triangle " << i / 3;
    for (const Vec3& v : {a, b, c}) {
      // The near edge is half the width of 4 away from the middle line.
      EXPECT_FLOAT_EQ(v.z, -2);
      // A side vertex is either on the outline, whose lowest point is -1, or on the bottom edge at
      // -1 - 30 = -31.
      EXPECT_TRUE(v.y >= -1 || v.y == -31) << v.y;
    }
  }
}

TEST_F(RenderTest, AContentLoadStopsAtAMissingOrUnreadableTexture) {
  // This file exists but cannot be decoded, so it has to give another message than the missing
  // one.
  std::ofstream(root / "textures/bad.png") << "not an image";
  for (auto [texture, why] : {std::pair{"textures/none.png", "missing file content/textures/none.png"},
                              std::pair{"textures/bad.png", "unreadable file content/textures/bad.png"}}) {
    // The scene is written anew for each texture. The unnamed stream closes at the end of the
    // statement, so the text is on disk before buildScene reads it.
    std::ofstream(root / "scenes/S.json")
        << R"({"objects":[{"name":"Crate","components":[{"type":"MeshRenderer",)"
        << R"("texture":")" << texture << R"("}]}]})";
    try {
      content->buildScene("S");
      // Reached only when nothing was thrown; without it a load that went through would pass
      // unnoticed.
      ADD_FAILURE() << texture << " loaded";
    } catch (const SceneLoadError& e) {
      // The message must give the cause and also the object that asked for the texture.
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Crate"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace stuntline
