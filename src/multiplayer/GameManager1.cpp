// The race's level manager (see GameManager1.hpp).
#include "multiplayer/GameManager1.hpp"

#include <optional>
#include <string_view>

#include "bike/BikeController.hpp"
#include "bike/BikePos.hpp"
#include "multiplayer/BodyTrigger1.hpp"
#include "multiplayer/RaceChecks.hpp"
#include "multiplayer/RoomCalls.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/scene/SceneManager.hpp"
#include "run/LevelRun.hpp"
#include "storage/PreferenceKeys.hpp"
#include "track/TrackMenu.hpp"
#include "ui/MenuPages.hpp"

namespace stuntline {
namespace {

// Child indexes in the bike template: child 0 becomes the spawn slot's restart point and child 2
// is what BikePos and the race manager follow. Reordering the template's children breaks both.
constexpr std::size_t kRestartMarker = 0;
constexpr std::string_view kTrackPrefix = "LvlMultiplayer";
constexpr std::size_t kTrackedPart = 2;

// The bars are tied only when both the rider and the menu exist; otherwise nothing changes.
void bindBars(Engine& engine) {
  BodyTrigger1* rider = BodyTrigger1::Instance(engine);
  const auto* menu = engine.service<TrackMenu>();
  if (rider && menu) rider->trackSlider = menu->trackSliders();
}

// N of the scene "LvlMultiplayer" + N.
std::optional<int> trackNumber(std::string_view scene) {
  if (!scene.starts_with(kTrackPrefix)) return std::nullopt;
  const std::string_view digits = scene.substr(kTrackPrefix.size());
  // Six digits at most keep n within an int, the largest being 999999. A bare prefix has no
  // number.
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // "LvlMultiplayer12" gives 1, then 1 * 10 + 2 = 12.
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// Null until a level manager has registered itself in onCreate(), and again once that one is gone.
GameManager1* GameManager1::instance(const Engine& engine) {
  const auto* statics = engine.findState<GameManager1Statics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

Vec3& GameManager1::newBikePos1(Engine& engine) { return engine.state<GameManager1Statics>().newBikePos1; }

void GameManager1::onCreate() {
  engine().state<GameManager1Statics>().instance = handleAs<GameManager1>();
  engine().state<RaceLevelStatics>().instance = handle();
  engine().time().setTargetFrameRate(kTargetFrameRate);
}

void GameManager1::onFirstFrame() {
  auto* net = engine().service<net::NetworkService>();
  // A connected peer stops here; what follows serves only a track played offline.
  if (!net || net->connected()) return;
  net->setOfflineMode(true);
  // Nobody's lobby brought this rider here (the track was loaded on its own): as a race
  // start from the lobby does, the track's number is stored for the win page and the menu
  // controller's loading sequence opens the play gate.
  LevelRun& run = LevelRun::of(engine());
  const auto* pages = engine().service<MenuPages>();
  const Handle<SceneObject> hud = pages ? pages->playPage() : nullptr;
  // A play page that is missing counts as not active, so the loading sequence starts then too.
  if (run.shown() && !(hud && hud->activeSelf())) {
    if (const auto* scenes = engine().service<SceneManager>())
      if (const auto track = trackNumber(scenes->currentName()))
        engine().preferences().setInt(prefkeys::LvlMultiplayerNo, *track);
    run.currentLevel = 1;
    run.startLoading();
  }
}

bool GameManager1::onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                                const net::RemoteCallInfo& info) {
  if (!calls::bodyTriggerTrack.is(name)) return false;
  std::string why;
  if (!calls::bodyTriggerTrack.read(args, &why)) return race::dropped(engine(), name, info, why);
  bodyTriggerTrack();
  return true;
}

void GameManager1::bodyTriggerTrack() { bindBars(engine()); }

void GameManager1::checkpointEntered(SceneObject& rider, const Vec3& at) {
  // A rider without a BodyTrigger1 still sets the flag below, but has no marker to move.
  const auto trigger = rider.getComponent<BodyTrigger1>();
  // Another rider's copy passing a checkpoint is no checkpoint of this peer's rider.
  if (trigger && !trigger->isMine()) return;
  isCheckPointCleard = true;
  if (trigger)
    if (SceneObject* marker = trigger->positions.tryGet()) marker->transform().setPosition(at);
}

// Without a passed checkpoint this goes to the menu's replay. Otherwise spawnPoints[slot] is the
// place to restart from; after a replacement it holds the current bike's own marker.
void GameManager1::GenrateNewBike() {
  if (!isCheckPointCleard) {
    if (auto* menu = engine().service<TrackMenu>()) menu->OnReplay();
    return;
  }
  const SceneObject* marker = slot < spawnPoints.size() ? spawnPoints[slot].tryGet() : nullptr;
  if (!marker) {
    engine().log().write("GameManager1: no restart point for spawn slot " + std::to_string(slot));
    return;
  }
  // Only the marker's position is used; the bike starts unrotated, unlike in replayRace(), which
  // takes the start's rotation as well.
  replaceBike(marker->transform().position(), kIdentityRotation);
}

// The start comes from the race manager's spawnPoints, not from this class's list, whose entry for
// the slot replaceBike() overwrites with a bike's marker.
void GameManager1::replayRace() {
  const NetRaceManager* race = raceManager.tryGet();
  const SceneObject* start =
      race && slot < race->spawnPoints.size() ? race->spawnPoints[slot].tryGet() : nullptr;
  if (!start) {
    engine().log().write("GameManager1: no start point for spawn slot " + std::to_string(slot));
    return;
  }
  // Cleared only once a start is found. A crash before the next checkpoint then replays the track
  // instead of using a marker.
  isCheckPointCleard = false;
  replaceBike(start->transform().position(), start->transform().rotation());
}

// The new bike is made before the old one is touched, so a failed instantiate leaves the current
// bike, its marker and oldBike as they were.
void GameManager1::replaceBike(const Vec3& position, const Quat& rotation) {
  auto* net = engine().service<net::NetworkService>();
  if (!net || slot >= spawnPoints.size()) return;
  const Handle<SceneObject> fresh = net->instantiate(NetRaceManager::kBikeTemplate, position, rotation);
  if (!fresh) return;
  if (BikeController* b = BikeController::instance(engine())) b->isControllable = true;
  if (BikePos* follower = BikePos::instance(engine())) follower->bike = fresh->child(kTrackedPart);
  // From here on the next restart reads the new bike's marker; the old one goes with its bike
  // below.
  spawnPoints[slot] = fresh->child(kRestartMarker);
  // The call arrives in onRemoteCall(), which ties the track bars to the rider again, since the
  // bike they followed is being replaced.
  if (auto id = object().getComponent<net::NetworkIdentity>()) id->call(calls::bodyTriggerTrack);
  if (NetRaceManager* race = raceManager.tryGet()) race->bike = fresh->child(kTrackedPart);
  if (SceneObject* old = oldBike.tryGet()) {
    // The crashed rider's ragdoll left the old bike; it goes with it here.
    if (const auto crashed = old->getComponent<BikeController>())
      if (SceneObject* ragdoll = crashed->characterRagdoll.tryGet()) ragdoll->setActive(false);
    net->destroy(*old);
  }
  if (BikeController* b = BikeController::instance(engine())) b->isControllable = true;
  // Set last, because the block above needs oldBike to still name the bike being replaced.
  oldBike = fresh;
}

}  // namespace stuntline
