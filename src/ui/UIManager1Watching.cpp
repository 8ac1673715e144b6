// Watching a recorded ride: the win page's watch-again button, and the play page as a
// replay shows it. The ride keeper (RideEvents) drives the bike and the clock; the menu
// controller clears the last run's pages and loads the level for it.
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/RideEvents.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

void UIManager1::OnWatchAgain() {
  auto* rides = engine().service<RideEvents>();
  if (!rides || !rides->canWatchAgain()) {
    engine().log().write("watch again: no ride of this level to watch");
    return;
  }
  rides->watchAgain();
}

void UIManager1::watchRide(const std::string& level, int number) {
  clearRun();
  isRepositionedBike = false;
  for (const auto* page : {&gameOverPanel, &pausePanel, &levelPanel, &homePanel, &loadingpanel, &mainPanel})
    show(*page, false);
  engine().time().setTimeScale(1);
  statics().currentLevelName = level;
  statics().currentLevel = number;
  statics().isGameStart = false;
  show(inGamePlayPanel, true);
  if (auto* scenes = engine().service<SceneManager>()) scenes->load(level);
}

void UIManager1::showWatching(bool watching) {
  if (!inGamePlayPanel) return;
  for (const char* part : {"UIControls", "Pause"})
    if (auto o = inGamePlayPanel->findChild(part)) o->setActive(!watching);
  if (TextLabel* line = messages.tryGet(); line && (watching || line->text == "REPLAY"))
    line->text = watching ? "REPLAY" : "";
}

}  // namespace stuntline
