// The level manager: the play frame rate, the progress bar (its value the straight-line
// way covered towards the finish, a mark per checkpoint on the same scale), and the bike's
// regeneration at the last checkpoint entered, or a replay when none was.
#include <gtest/gtest.h>

#include "testing/TrackLab.hpp"
#include "bike/BikePos.hpp"
#include "platform/ui/Slider.hpp"
#include "track/BodyTrigger.hpp"
#include "track/CheckPointManager.hpp"
#include "track/GameManager.hpp"

namespace stuntline {
namespace {

using testing::TrackLab;

// A bare level: the rider's body at the origin, the finish 100 along, checkpoints, and
// a menu whose progress bar has its two own children and four marks.
class ProgressBar : public ::testing::Test {
 protected:
  // The least a level manager needs from a menu: progress bars and nothing else. The null icon and
  // counter and the absent coin total stand for a menu without a coin display, and the calls that
  // would change the game do nothing.
  class Menu : public TrackMenu {
   public:
    // Empty until build() fills it. Each build replaces the handles, since those of an earlier
    // case point at destroyed objects.
    std::vector<Handle<Slider>> bars;
    void OnGameComplete() override {}
    void OnGameOver() override {}
    void OnReplay() override {}
    void setNewBikePos(const Vec3&) override {}
    std::vector<Handle<Slider>> trackSliders() const override { return bars; }
    Handle<SceneObject> coinImage() const override { return nullptr; }
    Handle<TextLabel> coinCounter() const override { return nullptr; }
    std::optional<int> coinsInLevel() const override { return std::nullopt; }
  };

  // Registered before build() adds the GameManager, so the menu is there when that component
  // starts. Member initialisers run before this body, so the pointer is already set.
  ProgressBar() { engine.addService<TrackMenu>(menu); }

  // Order matters: the bars, the rider, the finish and the checkpoints must all stand in place
  // before the GameManager is added. The single frame at the end then lets it start and set up the
  // bar from them.
  void build(const std::vector<Vec3>& checkpoints) {
    auto bar = engine.createObject("TrackSlider0");
    // Bar and marks begin switched off, so finding one active later proves that the GameManager
    // turned it on.
    bar->setActive(false);
    bar->addComponent<Slider>();
    engine.createObject("StartFlag", bar.get());
    engine.createObject("FinishFlag", bar.get());
    for (int k = 1; k <= 4; ++k) {
      auto mark = engine.createObject("CheckPointMark" + std::to_string(k), bar.get());
      mark->setActive(false);
      mark->addComponent<Slider>();
    }
    auto second = engine.createObject("TrackSlider1");
    second->setActive(false);
    menu->bars = {bar->getComponent<Slider>(), second->addComponent<Slider>()};
    rider = engine.createObject("body trigger");
    rider->addComponent<BodyTrigger>();
    auto finish = engine.createObject("Finish");
    finish->setTag("Finish");
    finish->transform().setPosition({100, 0, 0});
    for (const Vec3& at : checkpoints) {
      auto point = engine.createObject("CheckPoint");
      point->setTag("CheckPoint");
      point->transform().setPosition(at);
    }
    engine.createObject("GameManager")->addComponent<GameManager>();
    engine.runFrame();
  }
  Slider& bar() { return *menu->bars[0]; }
  // The two flags are created first and take child places 0 and 1, so mark 1 is child 2 and mark 4
  // is child 5. Creating the children in another order would break this sum.
  SceneObject& mark(int k) { return *bar().object().child(static_cast<std::size_t>(k) + 1); }

  Engine engine;
  std::shared_ptr<Menu> menu = std::make_shared<Menu>();
  Handle<SceneObject> rider;
};

TEST_F(ProgressBar, SpansTheTrackWithAMarkPerCheckpointAndFollowsTheBike) {
  struct Case {
    std::vector<Vec3> checkpoints;
  } cases[] = {{{}}, {{{30, 0, 0}, {80, 6, 0}}}, {{{10, 0, 0}, {40, 30, 0}, {70, 0, 0}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checkpoints.size());
    // Loops over a copy, since destroying objects may change the engine's own list. The flush
    // removes them now, so the next build cannot find the finish or checkpoints of the previous
    // case by tag.
    for (const auto& r : std::vector(engine.roots())) engine.destroy(*r);
    engine.flushDestroys();
    build(c.checkpoints);
    EXPECT_TRUE(bar().object().activeSelf());
    EXPECT_FLOAT_EQ(bar().minValue, 0);
    EXPECT_FLOAT_EQ(bar().maxValue, 100);
    EXPECT_FLOAT_EQ(bar().value(), 0);
    for (int k = 1; k <= 4; ++k) {
      const bool used = static_cast<std::size_t>(k) <= c.checkpoints.size();
      EXPECT_EQ(mark(k).activeSelf(), used) << "mark " << k;
      if (!used) continue;
      const Slider& s = *mark(k).getComponent<Slider>();
      EXPECT_FLOAT_EQ(s.maxValue, 100) << "on the bar's scale";
      // A mark shows the straight distance from the rider's start at the origin, not the x alone.
      // The checkpoint at (40, 30) therefore sits at 50 on the bar.
      EXPECT_FLOAT_EQ(s.value(), glm::length(c.checkpoints[k - 1])) << "straight from the start";
    }
    EXPECT_FALSE(menu->bars[1]->object().activeSelf()) << "the second bar is a race's";
  }
  // The bar shows the straight-line way covered: behind the start it stays at nothing,
  // and a track that winds away from the finish moves it back.
  struct Step {
    Vec3 at;
    float value;
  } steps[] = {{{40, 0, 0}, 40}, {{-20, 0, 0}, 0}, {{100, 30, 0}, 70}, {{99.5f, 0, 0}, 99.5f}};
  // The value is the track's length less the straight distance still to go. At (100, 30) there are
  // 30 left, giving 70; at (-20, 0) there are 120 left, and the result of -20 shows as 0. These
  // steps run on the level built for the last case.
  for (const auto& s : steps) {
    rider->transform().setPosition(s.at);
    engine.runFrame();
    EXPECT_NEAR(bar().value(), s.value, 1e-3f) << s.at.x << "," << s.at.y;
  }
}

TEST_F(ProgressBar, ALevelManagerAsksForFortyFramesASecond) {
  // A different rate is set first, so the 40 below can only come from the level manager.
  engine.time().setTargetFrameRate(54);
  build({});
  EXPECT_EQ(engine.time().targetFrameRate(), 40);
  // OrgBike is the object whose position the bar measures, which in this bare level is the rider's
  // body.
  EXPECT_EQ(GameManager::instance(engine)->OrgBike, rider);
}

TEST(Regeneration, WithoutACheckpointTheLevelIsReplayed) {
  TrackLab lab("Level1");
  BikeController* before = &lab.bike();
  GameManager::instance(lab.engine())->GenrateNewBike();
  EXPECT_EQ(lab.menu().replays, 1);
  // The same controller at the same address, whose object still exists, shows that no bike was
  // swapped in.
  EXPECT_EQ(&lab.bike(), before);
  EXPECT_TRUE(before->object().handle().exists());
}

TEST(Regeneration, AFreshBikeStandsAtTheCheckpointEnteredLastInPlaceOfTheOldOne) {
  TrackLab lab("Level1");
  const auto points = lab.tagged("CheckPoint");
  ASSERT_GE(points.size(), 2u);
  const auto rider = TrackLab::touching(lab.riderBody());
  // Both checkpoints are entered in turn, so the checks can tell the last one from the first.
  TrackLab::on<CheckPointManager>(*points[0]).onTriggerEntry(rider);
  TrackLab::on<CheckPointManager>(*points[1]).onTriggerEntry(rider);
  lab.ride().frames(10);
  const Handle<SceneObject> old = lab.bike().object().handle();
  GameManager& manager = *GameManager::instance(lab.engine());
  // Kept to show that regeneration does not measure the track again. Measured from the checkpoint,
  // the length would be shorter and the bar would fall back to nothing.
  const float length = manager.distance;

  manager.GenrateNewBike();
  EXPECT_EQ(lab.menu().replays, 0);
  EXPECT_FALSE(old.exists()) << "the old bike goes";
  // Fetched again after the call, because the previous controller went with the old bike.
  BikeController& bike = lab.bike();
  SceneObject& fresh = bike.object();
  EXPECT_NE(&fresh, old.get());
  EXPECT_EQ(fresh.transform().position(), points[1]->transform().position());
  EXPECT_EQ(fresh.transform().rotation(), kIdentityRotation);
  EXPECT_TRUE(bike.isControllable);
  // Several places hold on to the current bike: the BodyTrigger instance, the camera's BikePos and
  // the manager's two fields. Each must be moved to the new one, or it would go on pointing at a
  // destroyed object.
  EXPECT_EQ(BodyTrigger::Instance(lab.engine()), &TrackLab::on<BodyTrigger>(*bike.bodyTrigger));
  EXPECT_EQ(BikePos::instance(lab.engine())->bike, fresh.child(2)) << "the camera follows the new frame";
  EXPECT_EQ(manager.OrgBike, fresh.child(2));
  EXPECT_EQ(manager.oldBike, fresh.handle());

  lab.ride().frames(20);
  EXPECT_FALSE(bike.crash);
  EXPECT_FLOAT_EQ(manager.distance, length) << "the bar keeps the track's length";
  const float remaining = glm::distance(fresh.child(2)->transform().position(),
                                        lab.tagged("Finish").front()->transform().position());
  // The bar carries on from the checkpoint: the full length less what remains, the same sum as for
  // the first bike.
  EXPECT_NEAR(manager.trackSlider[0]->value(), length - remaining, 1e-3f);
}

}  // namespace
}  // namespace stuntline
