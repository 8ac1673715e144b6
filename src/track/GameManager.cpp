// The level manager (see GameManager.hpp).
#include "track/GameManager.hpp"

#include "bike/BikeController.hpp"
#include "bike/BikePos.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Slider.hpp"
#include "track/BodyTrigger.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {
namespace {

// The child of a bike's root that carries its frame: the camera's follower and the
// progress bar keep to it.
constexpr std::size_t kBikeFrameChild = 2;
// The progress bar's own children come first; the checkpoint marks follow them.
constexpr std::size_t kFirstMarkChild = 2;

// Measures in a straight line, not along the track; both handles are dereferenced untested, so
// they must be live.
float between(const Handle<SceneObject>& a, const Handle<SceneObject>& b) {
  return glm::distance(a->transform().position(), b->transform().position());
}

}  // namespace

GameManager* GameManager::instance(const Engine& engine) {
  const auto* statics = engine.findState<GameManagerStatics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

Vec3& GameManager::newBikePos(Engine& engine) { return engine.state<GameManagerStatics>().newBikePos; }

void GameManager::onCreate() {
  engine().state<GameManagerStatics>().instance = handleAs<GameManager>();
  engine().time().setTargetFrameRate(kTargetFrameRate);
}

void GameManager::onFirstFrame() {
  if (const auto* menu = engine().service<TrackMenu>()) trackSlider = menu->trackSliders();
  finishobject = engine().findByTag("Finish");
  checkPOints = engine().findAllByTag("CheckPoint");
  // Starts as the rider trigger's object; after a regeneration it is the new bike's frame child
  // instead.
  if (BodyTrigger* rider = BodyTrigger::Instance(engine())) OrgBike = rider->object().handle();
  // Returning here leaves distance at 0, and trackLength keeps returning early while either handle
  // is empty.
  if (!finishobject || !OrgBike) {
    engine().log().write(std::string("GameManager: no ") + (finishobject ? "rider-body trigger" : "finish") +
                         " in the level; the progress bar stays hidden");
    return;
  }
  distance = between(OrgBike, finishobject);
  StartTrackforMe(distance);
}

void GameManager::StartTrackforMe(float d) {
  if (trackSlider.empty() || !trackSlider[0]) return;
  Slider& bar = *trackSlider[0];
  bar.object().setActive(true);
  bar.minValue = 0;
  bar.maxValue = d;
  for (std::size_t i = 0; i < checkPOints.size(); ++i) {
    // Marks pair with checkpoints by index: checkpoint 0 takes child 2, checkpoint 1 takes child
    // 3. A missing mark costs only its own checkpoint.
    const auto child = bar.object().child(i + kFirstMarkChild);
    const auto mark = child ? child->getComponent<Slider>() : Handle<Slider>{};
    if (!mark) {
      engine().log().write("GameManager: the progress bar has no mark for checkpoint " +
                           std::to_string(i + 1));
      continue;
    }
    child->setActive(true);
    mark->minValue = 0;
    mark->maxValue = bar.maxValue;
    mark->setValue(between(OrgBike, checkPOints[i]));
  }
}

void GameManager::onTick() { trackLength(); }

// Progress is the straight distance gained on the finish since the first frame: with 200 then and
// 150 left now, the bar is set to 50. It falls when the bike rides back.
void GameManager::trackLength() {
  if (!OrgBike || !finishobject) return;
  coveredDist = between(OrgBike, finishobject);
  if (!trackSlider.empty() && trackSlider[0]) trackSlider[0]->setValue(distance - coveredDist);
}

void GameManager::GenrateNewBike() {
  // The stored position outlives a level but this flag does not, so without the test a place from
  // an earlier level could be used.
  if (!isCheckPointCleard) {
    if (auto* menu = engine().service<TrackMenu>()) menu->OnReplay();
    return;
  }
  auto* scenes = engine().service<SceneManager>();
  if (!scenes) return;
  const Handle<SceneObject> fresh = scenes->content().instantiate(Bike.name, nullptr, Bike.name);
  fresh->transform().setPose(newBikePos(engine()), kIdentityRotation);
  if (BikeController* bike = BikeController::instance(engine())) bike->isControllable = true;
  // The follower must be handed the new bike's frame, since the old bike is destroyed just below.
  if (BikePos* follower = BikePos::instance(engine())) follower->bike = fresh->child(kBikeFrameChild);
  if (SceneObject* old = oldBike.tryGet()) engine().destroy(*old);
  if (BikeController* bike = BikeController::instance(engine())) bike->isControllable = true;
  // The next regeneration destroys what oldBike names, and trackLength measures from OrgBike, so
  // both must move to the new bike. distance is left alone, so progress still counts from the
  // level's start.
  oldBike = fresh;
  OrgBike = fresh->child(kBikeFrameChild);
}

}  // namespace stuntline
