// Repositioning from the loss page: the crashed bike's rider is cleared away, a fresh bike
// stands at the last checkpoint passed (or the level starts again when none was), and
// after 0.7 s of standing still the play gate opens again.
#include "bike/BikeController.hpp"
#include "storage/PreferenceKeys.hpp"
#include "track/GameManager.hpp"
#include "track/RaceLevel.hpp"
#include "track/SoundManger.hpp"
#include "ui/RideEvents.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

namespace {
// How long a regenerated bike stands before forces apply, in game time.
constexpr double kStandStillSeconds = 0.7;
}  // namespace

void UIManager1::OnRepos() {
  run().lossUnderWay = false;
  auto* rides = engine().service<RideEvents>();
  if (rides) rides->repositioned();
  auto& prefs = engine().preferences();
  // The tilt help opens for a rider, not for a ride watched again.
  if (!(rides && rides->watching()) && prefs.getInt(prefkeys::IsForFirstTime) == 1 &&
      prefs.getString(prefkeys::Controls) == "Tilt") {
    show(instructionPanel, true);
    prefs.setInt(prefkeys::IsForFirstTime, 0);
  }
  bLeft = bRight = bAccelrate = bBrake = false;
  run().isGameStart = false;
  if (BikeController* crashed = BikeController::instance(engine())) show(crashed->characterRagdoll, false);
  show(gameOverPanel, false);
  show(inGamePlayPanel, true);
  if (RaceLevel* race = raceLevel(engine()))
    race->GenrateNewBike();
  else if (GameManager* level = GameManager::instance(engine()))
    level->GenrateNewBike();
  if (SoundManger* sounds = SoundManger::instance(engine())) sounds->EngineSound();
  startSequence(WaitToRegenerateBike(), "WaitToRegenerateBike");
}

Sequence UIManager1::WaitToRegenerateBike() {
  double t = engine().time().frameDelta();
  for (;;) {
    co_await nextFrame();
    if (t >= kStandStillSeconds) {
      run().isGameStart = true;
      co_return;
    }
    t += engine().time().frameDelta();
  }
}

}  // namespace stuntline
