// Watching a recorded ride: the win page's watch-again button, and the play page as a
// replay shows it, with its way back to the win page and its fast forward. The ride
// keeper (RideEvents) drives the bike and the clock and says which frames are watched;
// the menu controller clears the last run's pages, loads the level for it, covers the
// screen while frames that are not watched run, and puts the win page back at the end.
#include "bike/BikeStatics.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/LevelComplete.hpp"
#include "ui/RideEvents.hpp"
#include "ui/ScoreCount.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

namespace {
// Recorded frames played per shown frame with fast forward on.
constexpr int kFastForward = 4;
}  // namespace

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
  run().clock.restart();  // the watched ride's clock runs as it did when it was ridden
  run().isRepositionedBike = false;
  for (const auto* page : {&gameOverPanel, &pausePanel, &levelPanel, &homePanel, &loadingpanel, &mainPanel})
    show(*page, false);
  engine().time().setTimeScale(1);
  run().currentLevelName = level;
  run().currentLevel = number;
  run().isGameStart = false;
  show(inGamePlayPanel, true);
  if (auto* scenes = engine().service<SceneManager>()) scenes->load(level);
}

void UIManager1::showWatching(bool watching) {
  if (!inGamePlayPanel) return;
  for (const char* part : {"UIControls", "Pause"})
    if (auto o = inGamePlayPanel->findChild(part)) o->setActive(!watching);
  if (auto o = inGamePlayPanel->findChild("WatchControls")) o->setActive(watching);
  const auto* rides = engine().service<RideEvents>();
  const bool fast = watching && rides && rides->watchSpeed() > 1;
  if (auto label = inGamePlayPanel->findChild("WatchControls/WatchFast/Label"))
    if (auto text = label->getComponent<TextLabel>()) text->text = fast ? "NORMAL >" : "FAST >>";
  if (TextLabel* line = messages.tryGet(); line && (watching || line->text.starts_with("REPLAY")))
    line->text = watching ? (fast ? "REPLAY " + std::to_string(kFastForward) + "x" : "REPLAY") : "";
}

void UIManager1::OnWatchBack() {
  auto* rides = engine().service<RideEvents>();
  if (!rides || !rides->watching()) return;
  engine().log().write("watch: back to the win page");
  rides->stopWatching();
}

void UIManager1::OnWatchFast() {
  auto* rides = engine().service<RideEvents>();
  if (!rides || !rides->watching()) return;
  rides->setWatchSpeed(rides->watchSpeed() > 1 ? 1 : kFastForward);
  const int speed = rides->watchSpeed();
  engine().log().write(speed > 1 ? "watch: fast forward on, " + std::to_string(speed) +
                                       " recorded frames a shown frame"
                                 : std::string("watch: fast forward off"));
  showWatching(true);
}

void UIManager1::coverWatching(bool covered) {
  if (fadepanel) fadepanel->object().setActive(covered);
}

void UIManager1::showWinPageAgain() {
  // The watched ride's own finish may have started the wait for the win page and its
  // count-up: the page comes now, already counted.
  stopSequence("waitForWin");
  stopSequence("ScoreCounting");
  // The level stays complete: nothing more of it is banked, and no loss follows.
  run().complete = true;
  run().isGameStart = false;
  bLeft = bRight = bAccelrate = bBrake = false;
  coverWatching(false);
  show(inGamePlayPanel, false);
  show(gameOverPanel, false);
  show(levelCompletePanel, true);
  if (levelCompletePanel)
    if (const auto watch = levelCompletePanel->findChild("WatchAgain")) {
      const auto* rides = engine().service<RideEvents>();
      watch->setActive(rides && rides->canWatchAgain());
    }
  const int score = engine().state<BikeStatics>().score;
  if (const LevelComplete* page = LevelComplete::instance(engine()); page && page->score)
    page->score->text = std::to_string(score);
  const std::optional<int> threshold = starThreshold();
  const int stars = threshold ? scorecount::starsLit(score, *threshold) : 0;
  for (int k = 0; k < stars; ++k) {
    bool lit = false;
    lightStar(static_cast<std::size_t>(k), lit);
  }
  showRunOnWinPage();
}

}  // namespace stuntline
