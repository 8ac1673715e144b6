// The level-loading sequence of the menu controller: a short loading screen with the
// level's title while the scene loads in the background, then the in-game display with
// the run's score and coins reset, the play gate open and the engine running.
#include "bike/BikeStatics.hpp"
#include "platform/ui/TextLabel.hpp"
#include "storage/PreferenceKeys.hpp"
#include "track/SoundManger.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

Sequence UIManager1::LoadLevel() {
  Engine& e = engine();
  if (coins) coins->text.clear();
  if (score) score->text.clear();
  show(SelectControlPannel, false);
  show(levelPanel, false);
  show(loadingpanel, true);
  if (levelDisplay) levelDisplay->text = "Level " + std::to_string(currentLevel);
  co_await waitSeconds(0.1);

  show(homePanel, false);
  show(loadingpanel, false);
  show(mainPanel, false);
  BikeStatics::of(e).coinsCollected = 0;
  BikeStatics::of(e).score = 0;
  co_await waitSeconds(2.0);

  show(inGamePlayPanel, true);
  isGameStart = true;
  if (auto* sounds = SoundManger::instance(e)) sounds->EngineSound();
  BikeStatics::of(e).score = 0;
  BikeStatics::of(e).coinsCollected = 0;
  if (collectedCoins) {
    const auto at = static_cast<std::size_t>(currentLevel - 1);
    const std::string total =
        currentLevel >= 1 && at < coinsPerLevel.size() ? std::to_string(coinsPerLevel[at]) : "";
    collectedCoins->text = "0/" + total;
  }

  auto& prefs = e.preferences();
  if (prefs.getInt(prefkeys::IsForFirstTime) == 1 && prefs.getString(prefkeys::Controls) == "Tilt") {
    show(instructionPanel, true);
    prefs.setInt(prefkeys::IsForFirstTime, 0);
  }
  LevelCompleteCheck = false;
}

}  // namespace stuntline
