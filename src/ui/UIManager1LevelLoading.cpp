// The level-loading sequence of the menu controller: a short loading screen with the
// level's title while the scene loads in the background, then the in-game display with
// the run's score and coins reset, the play gate open and the engine running. When the
// level's scene cannot be loaded the loading page says so and the level grid comes back;
// play never starts over the menu.
#include "bike/BikeStatics.hpp"
#include "platform/ui/TextLabel.hpp"
#include "storage/PreferenceKeys.hpp"
#include "track/CoinFlight.hpp"
#include "track/SoundManger.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

namespace {
// How long the loading page shows why a level did not load before the grid returns.
constexpr double kLoadFailureSeconds = 2.5;
}  // namespace

Sequence UIManager1::LoadLevel() {
  Engine& e = engine();
  // A load started with this sequence (startLevel) is set right after it reaches its
  // first wait; one from elsewhere (the lobby's network load) is not checked here.
  levelLoad_.reset();
  if (coins) coins->text.clear();
  if (score) score->text.clear();
  show(SelectControlPannel, false);
  show(levelPanel, false);
  show(loadingpanel, true);
  if (levelDisplay) levelDisplay->text = "Level " + std::to_string(run().currentLevel);
  if (loadingMessage) loadingMessage->text = "Loading...";
  co_await waitSeconds(0.1);

  if (!levelLoadFailed()) {
    show(homePanel, false);
    show(loadingpanel, false);
    show(mainPanel, false);
    e.state<BikeStatics>().coinsCollected = 0;
    e.state<BikeStatics>().score = 0;
    run().clock.restart();
    co_await waitSeconds(2.0);
  }

  if (levelLoadFailed()) {
    levelLoad_.reset();
    e.log().write("level load: " + run().currentLevelName + " could not be loaded; back to the level grid");
    show(inGamePlayPanel, false);
    show(mainPanel, true);
    show(loadingpanel, true);
    if (loadingMessage)
      loadingMessage->text = "Level " + std::to_string(run().currentLevel) + " could not be loaded";
    co_await waitSeconds(kLoadFailureSeconds);
    show(loadingpanel, false);
    show(levelPanel, true);
    auto& prefs = e.preferences();
    if (coins) coins->text = "Coins:" + std::to_string(prefs.getInt(prefkeys::Coins));
    if (score) score->text = "Score:" + std::to_string(prefs.getInt(prefkeys::Score));
    co_return;
  }

  show(inGamePlayPanel, true);
  // The run's clock starts as the play gate opens.
  run().clock.restart();
  run().isGameStart = true;
  if (auto* sounds = SoundManger::instance(e)) sounds->EngineSound();
  e.state<BikeStatics>().score = 0;
  e.state<BikeStatics>().coinsCollected = 0;
  coins::writeCounter(e);  // 0 of the level's coins

  auto& prefs = e.preferences();
  if (prefs.getInt(prefkeys::IsForFirstTime) == 1 && prefs.getString(prefkeys::Controls) == "Tilt") {
    show(instructionPanel, true);
    prefs.setInt(prefkeys::IsForFirstTime, 0);
  }
  run().complete = false;
}

}  // namespace stuntline
