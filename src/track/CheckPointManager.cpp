// Checkpoints and the finish line (see CheckPointManager.hpp).
#include "track/CheckPointManager.hpp"

#include "platform/render/Animation.hpp"
#include "track/GameManager.hpp"
#include "track/RaceLevel.hpp"
#include "track/SoundManger.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {
namespace {

// The object name of the rider-body trigger of every bike.
constexpr std::string_view kRiderBody = "body trigger";

bool isRiderBody(const Contact& contact) {
  const SceneObject* other = contact.otherObject.tryGet();
  return other && other->name() == kRiderBody;
}

}  // namespace

void CheckPointManager::onTriggerEntry(const Contact& contact) {
  if (!isRiderBody(contact)) return;
  // Every entry counts: the checkpoint entered last is where a new bike starts.
  const Vec3 here = transform().position();
  if (RaceLevel* race = raceLevel(engine())) {
    race->checkpointEntered(*contact.otherObject, here);
    return;
  }
  if (GameManager* manager = GameManager::instance(engine())) manager->isCheckPointCleard = true;
  GameManager::newBikePos(engine()) = here;
  if (auto* menu = engine().service<TrackMenu>()) menu->setNewBikePos(here);
}

void CheckPointManager::onTriggerExit(const Contact& contact) {
  if (count != 0 || !isRiderBody(contact)) return;
  if (SoundManger* sounds = SoundManger::instance(engine())) sounds->PlayCheckPointSound();
  if (SceneObject* stand = fuelStationStand.tryGet())
    if (auto animation = stand->getComponent<LegacyAnimation>()) animation->play();
  count += 1;
}

void FinishLine::onTriggerEntry(const Contact& contact) {
  if (const SceneObject* other = contact.otherObject.tryGet(); other && other->hasTag("Bike"))
    engine().log().write("Enter");
}

}  // namespace stuntline
