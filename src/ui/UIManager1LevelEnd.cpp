// The level end of the menu controller. A win is banked once and whole, in one
// transaction (the run's score and coins into the stored totals, the level's record with
// its stars, the next level's unlock and the level's best run), as its ride closes at the
// next frame; the level camera's cut-scene plays and 7 s later the win page opens, where
// the banked score counts up 20 a frame tick and lights up to three stars by the level's
// threshold. The win page writes nothing. A loss opens the loss page 3 s later; every second
// loss brings an interstitial. From the pages the player goes on to the next level,
// replays (the level reloads behind a fade) or returns to the start scene.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdManager.hpp"
#include "bike/BikeStatics.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/prefs/LastingSaves.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Tween.hpp"
#include "storage/DataManager.hpp"
#include "storage/PreferenceKeys.hpp"
#include "track/RaceLevel.hpp"
#include "track/SoundManger.hpp"
#include "ui/CMScript.hpp"
#include "ui/LevelComplete.hpp"
#include "ui/RaceExit.hpp"
#include "ui/RideEvents.hpp"
#include "ui/ScoreCount.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

namespace {

constexpr int kLastLevel = 60;
constexpr double kWinPageDelay = 7.0;
constexpr double kLossPageDelay = 3.0;
constexpr double kFadeHold = 0.5;
// The loss that brings an interstitial: every second one.
constexpr int kLossesPerInterstitial = 2;
// Restarts the run at once: R on the keyboard, Y (button 3) on a game controller (the
// game's own controller, or any one).
constexpr int kRestartKey = keys::letter('r');
constexpr int kRestartButton = 3;

void showObject(const Handle<SceneObject>& panel, const char* path, bool shown) {
  if (panel)
    if (const auto o = panel->findChild(path)) o->setActive(shown);
}

void setText(const Handle<SceneObject>& panel, const char* path, const std::string& text) {
  if (!panel) return;
  if (const auto o = panel->findChild(path))
    if (const auto label = o->getComponent<TextLabel>()) label->text = text;
}

void showImage(const Handle<Image>& image, bool shown) {
  if (image) image->object().setActive(shown);
}

// The level number in a level's scene name ("Level12": 12), read after its first five
// characters; none when no number follows.
std::optional<int> levelNumberOf(const std::string& name) {
  if (name.size() <= 5) return std::nullopt;
  try {
    return std::stoi(name.substr(5));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The star's lit image: its first child.
Handle<SceneObject> litImageOf(const Handle<SceneObject>& star) { return star ? star->child(0) : nullptr; }

}  // namespace

// --- win ---------------------------------------------------------------------------------

void UIManager1::OnGameComplete() {
  Engine& e = engine();
  auto& prefs = e.preferences();
  e.log().write("Complete");

  auto* scenes = e.service<SceneManager>();
  const std::string race = "LvlMultiplayer" + std::to_string(prefs.getInt(prefkeys::LvlMultiplayerNo));
  if (scenes && scenes->currentName() == race) {
    run().multiPlayerMode = true;
    show(NextlevelButton, false);
    show(restartButton, false);
    show(menuBtn, false);
    show(lobbyMenuBtn, true);
  }

  // One completion per run: a finish touched again (the rider bouncing through it) banks
  // nothing more and starts no second win page, count-up or level record.
  if (run().complete) {
    e.log().write("level end: completion reported again; the run is already banked");
    return;
  }
  run().complete = true;
  banked_.reset();
  run().clock.stop();
  // A ride watched again was banked when it was ridden. A ride being recorded is banked
  // with the win as the keeper closes it, at the next frame's start.
  RideEvents* rides = e.service<RideEvents>();
  if (rides && rides->watching()) {
    rides->won({});
    prefs.setInt(prefkeys::IsForFirstTime, 1);
  } else if (rides) {
    winShown_.reset();
    rides->won([menu = handleAs<UIManager1>()](WinKeepsake* bestRun) {
      if (UIManager1* m = menu.tryGet()) m->bankWin(bestRun);
    });
  } else {
    winShown_.reset();
    bankWin(nullptr);
  }

  run().isGameStart = false;
  show(inGamePlayPanel, false);
  if (run().currentLevel == kLastLevel || (!run().multiPlayerMode && !nextLevelBuilt()))
    show(NextlevelButton, false);
  startSequence(waitForWin(), "waitForWin");
  playCutScene();
}

void UIManager1::bankWin(WinKeepsake* bestRun) {
  Engine& e = engine();
  const auto& ridden = e.state<BikeStatics>();
  Win win;
  win.score = ridden.score;
  win.coins = ridden.coinsCollected;
  win.recordsLevel = !run().multiPlayerMode;
  if (const auto* scenes = e.service<SceneManager>()) win.loadedBuildIndex = scenes->currentBuildIndex();
  win.reachedLevel = reachedLevelNumber;
  win.level = run().currentLevel;
  win.levelName = run().currentLevelName;
  if (const std::optional<int> threshold = starThreshold())
    win.stars = scorecount::starsLit(ridden.score, *threshold);
  win.timeMs = run().clock.milliseconds();
  banked_ = stuntline::bankWin(e.preferences(), DataManager::statics(e), win, bestRun);
  winShown_ = WinShown{win.timeMs, banked_->bests};
  reachedLevelNumber = banked_->reachedLevel;
  for (const auto& note : banked_->notes) e.log().write("level end: " + note);
  // Where a written file lasts only once the platform has saved it (the browser's
  // storage), the win is not yet kept for good when it is banked: the log says so, and
  // says again when the save has finished.
  LastingSaves* lasting = banked_->stored ? e.service<LastingSaves>() : nullptr;
  e.log().write(
      "level end: banked score " + std::to_string(banked_->score) + ", coins " +
      std::to_string(banked_->coins) +
      (banked_->bonuses.empty() ? ""
                                : " (bonuses " + std::to_string(winbonus::total(banked_->bonuses)) + ")") +
      (win.recordsLevel ? ", " + std::to_string(banked_->stars) + " stars for " + win.levelName : "") +
      (bestRun ? ", with " + bestRun->what() : "") +
      (!banked_->stored ? " (kept in memory until the stored preferences can be written)"
       : lasting        ? " (not kept for good until " + lasting->where() + " has it)"
                        : ""));
  if (lasting) lasting->whenLasting("level end: the banked win is kept in " + lasting->where());
  e.log().write("level end: run time " + runTimeText(win.timeMs) +
                (banked_->bests.newTime ? ", a new best time" : "") +
                (banked_->bests.newScore ? ", a new best score" : ""));
}

bool UIManager1::nextLevelBuilt() const {
  const auto* scenes = engine().service<SceneManager>();
  return !scenes || scenes->buildIndexOf("Level" + std::to_string(run().currentLevel + 1)) >= 0;
}

void UIManager1::playCutScene() {
  const Handle<SceneObject> camera = engine().findByTag("MainCamera");
  const Handle<CMScript> cut = camera ? camera->getComponent<CMScript>() : Handle<CMScript>{};
  if (auto* script = cut.tryGet()) {
    script->OnPlay();
    return;
  }
  const auto* scenes = engine().service<SceneManager>();
  engine().log().write("cut-scene: no main camera with a CMScript in " +
                       (scenes ? scenes->currentName() : std::string("this scene")));
}

Sequence UIManager1::waitForWin() {
  Engine& e = engine();
  // The win is banked already (at the finish); a key or a tap only brings its page sooner.
  const double winAt = e.time().gameTime();
  do co_await nextFrame();
  while (!waitOver(winAt, kWinPageDelay));
  show(levelCompletePanel, true);
  showWinBonuses();
  showRunOnWinPage();
  engine().log().write("level end: the win page opens");
  // Watch again is offered when the run was recorded (a level, not a race).
  const auto* rides = engine().service<RideEvents>();
  if (levelCompletePanel)
    if (const auto watch = levelCompletePanel->findChild("WatchAgain"))
      watch->setActive(rides && rides->canWatchAgain());
  // A ride watched again brings no advert (showVideoAdvert asks): its win page had one when
  // it was ridden.
  showVideoAdvert();
  startSequence("ScoreCounting");
}

void UIManager1::showWinBonuses() {
  const LevelComplete* page = LevelComplete::instance(engine());
  if (!page) return;
  const std::vector<WinBonus> none;
  const std::vector<WinBonus>& bonuses = banked_ ? banked_->bonuses : none;
  if (page->bonuses) page->bonuses->setActive(!bonuses.empty());
  for (std::size_t k = 0; k < page->bonusLines.size(); ++k)
    if (TextLabel* line = page->bonusLines[k].tryGet())
      line->text = k < bonuses.size() ? bonuses[k].line() : "";
  if (bonuses.size() > page->bonusLines.size())
    engine().log().write("level end: the win page has lines for " + std::to_string(page->bonusLines.size()) +
                         " of the " + std::to_string(bonuses.size()) + " bonuses");
}

bool UIManager1::keyOrTap() const {
  const auto* input = engine().service<InputService>();
  if (!input) return false;
  if (input->snapshot().keysDown.any()) return true;
  for (const Touch& t : input->touches())
    if (t.phase == TouchPhase::Began) return true;
  return false;
}

bool UIManager1::waitOver(double started, double seconds) const {
  const double elapsed = engine().time().gameTime() - started;
  return elapsed + seconds * 1e-9 + 1e-12 >= seconds || keyOrTap();
}

void UIManager1::showRunOnWinPage() {
  // A ride played from its file was banked by nobody: its own clock's time, no best.
  const int ms = winShown_ ? winShown_->timeMs : run().clock.milliseconds();
  setText(levelCompletePanel, "WinTime", runTimeText(ms));
  showObject(levelCompletePanel, "NewBestTime", winShown_ && winShown_->bests.newTime);
  showObject(levelCompletePanel, "NewBestScore", winShown_ && winShown_->bests.newScore);
}

bool UIManager1::restartKeys() {
  const auto* input = engine().service<InputService>();
  if (!input || rideWatched()) return false;
  const bool restart = input->keyDown(kRestartKey) ||
                       input->keyDown(keys::kJoystick1Button0 + kRestartButton) ||
                       input->keyDown(keys::kAnyJoystickButton0 + kRestartButton);
  const bool lossPage = gameOverPanel && gameOverPanel->activeInHierarchy();
  const bool enter = input->keyDown(keys::kReturn) && lossPage;
  if (!restart && !enter) return false;
  // Where a run is: riding (the crash included), paused, waiting for the loss page, on
  // the loss page or on the win page. Not while the win page is on its way (a key brings
  // it sooner), nor in the menus or while a level loads.
  const bool riding = inGamePlayPanel && inGamePlayPanel->activeInHierarchy() && !run().complete;
  const bool paused = pausePanel && pausePanel->activeInHierarchy();
  const bool winPage =
      levelCompletePanel && levelCompletePanel->activeInHierarchy() && !run().multiPlayerMode;
  if (!(riding || paused || run().lossUnderWay || lossPage || winPage)) return false;
  engine().log().write(std::string("restart: ") + (enter ? "Enter on the loss page" : "the restart key") +
                       ", " + run().currentLevelName + " again");
  OnReplay();
  return true;
}

std::optional<int> UIManager1::starThreshold() const {
  const int level = run().currentLevel;
  if (level < 1 || static_cast<std::size_t>(level) > minScore.size()) return std::nullopt;
  return minScore[static_cast<std::size_t>(level - 1)];
}

void UIManager1::lightStar(std::size_t k, bool& litBefore) {
  const LevelComplete* page = LevelComplete::instance(engine());
  if (!page || k >= page->stars.size()) return;
  const Handle<SceneObject> lit = litImageOf(page->stars[k]);
  if (!lit) return;
  lit->setActive(true);
  if (litBefore) return;
  // Played once per count-up: a tween played again starts over from nothing, and a
  // sound played again restarts, so a star replayed each tick would stay unseen and buzz.
  litBefore = true;
  if (auto tween = lit->getComponent<ScaleTween>()) tween->PlayForward();
  if (auto* sounds = SoundManger::instance(engine())) sounds->StarSound();
}

Sequence UIManager1::ScoreCounting() {
  Engine& e = engine();
  int counted = 0;
  const std::optional<int> threshold = starThreshold();
  if (!threshold)
    e.log().write("level end: no star thresholds for level " + std::to_string(run().currentLevel));
  bool lit[3] = {false, false, false};
  for (;;) {
    // What was banked (a watched ride banks nothing: its run's score).
    const int runScore = banked_ ? banked_->score : e.state<BikeStatics>().score;
    if (counted == runScore) co_return;
    counted = scorecount::next(counted, runScore);
    const int stars = threshold ? scorecount::starsLit(counted, *threshold) : 0;
    for (int k = 0; k < stars; ++k) lightStar(static_cast<std::size_t>(k), lit[k]);
    if (const LevelComplete* page = LevelComplete::instance(e); page && page->score)
      page->score->text = std::to_string(counted);
    co_await nextFrame();
  }
}

void UIManager1::ResetStars() {
  if (!levelCompletePanel || !levelCompletePanel->activeInHierarchy()) return;
  if (const LevelComplete* page = LevelComplete::instance(engine()))
    for (const auto& star : page->stars)
      if (const auto lit = litImageOf(star)) lit->transform().setLocalScale({0, 0, 0});
  show(levelCompletePanel, false);
}

// --- loss --------------------------------------------------------------------------------

void UIManager1::OnGameOver() {
  if (run().complete || run().lossUnderWay) return;
  run().lossUnderWay = true;
  auto* rides = engine().service<RideEvents>();
  if (rides) rides->lost();
  // A loss in a ride watched again happens where nobody sees it (before its winning run):
  // no loss page, no advert, and it counts towards no advert later.
  if (rides && rides->watching()) return;
  ++i;
  show(inGamePlayPanel, false);
  startSequence(waitForlose(), "waitForlose");
  engine().log().write("Whether gameover");
  engine().preferences().setInt(prefkeys::IsForFirstTime, 1);
}

Sequence UIManager1::waitForlose() {
  const double lostAt = engine().time().gameTime();
  do co_await nextFrame();
  while (!waitOver(lostAt, kLossPageDelay));
  show(gameOverPanel, true);
  if (i == kLossesPerInterstitial) {
    showInterstitial();
    i = 0;
  }
}

// --- from the end pages ------------------------------------------------------------------

void UIManager1::OnNextLevel() {
  const std::optional<int> number = levelNumberOf(run().currentLevelName);
  if (!number) {
    engine().log().write("next level: '" + run().currentLevelName + "' is not named Level + number");
    return;
  }
  auto& ridden = engine().state<BikeStatics>();
  ridden.score = 0;
  ridden.coinsCollected = 0;
  bLeft = bRight = bAccelrate = bBrake = false;
  stopSequence("ScoreCounting");
  ResetStars();
  if (loadingSlider) loadingSlider->setValue(0);
  show(mainPanel, true);
  show(loadingpanel, true);
  run().currentLevel = *number + 1;
  run().currentLevelName = "Level" + std::to_string(run().currentLevel);
  engine().log().write("OnNext");
  startLevel();
}

void UIManager1::clearRun() {
  bLeft = bRight = bAccelrate = bBrake = false;
  run().complete = false;
  // A replayed run can be lost again: without this, every crash after a replay would be
  // taken for the loss already shown and no loss page would ever open.
  run().lossUnderWay = false;
  auto& ridden = engine().state<BikeStatics>();
  ridden.score = 0;
  ridden.coinsCollected = 0;
  stopSequence("ScoreCounting");
  // A run started again before its end page opened: that page does not open over it.
  stopSequence("waitForlose");
  stopSequence("waitForWin");
  run().clock.reset();
  ResetStars();
}

void UIManager1::OnReplay() {
  clearRun();
  show(gameOverPanel, false);
  show(pausePanel, false);
  if (loadingSlider) loadingSlider->setValue(0);
  engine().time().setTimeScale(1);
  if (RaceLevel* race = raceLevel(engine())) {
    // In a race the rider starts again on a fresh bike while the others ride on.
    race->replayRace();
    run().clock.restart();
    show(inGamePlayPanel, true);
    run().isGameStart = true;
    return;
  }
  // The gate stays shut through the fade, as it is after a win: the bike of the level loaded
  // again rides only once the run's clock counts, and a ride played back counts its time
  // from that same frame.
  run().isGameStart = false;
  showImage(fadepanel, true);
  startSequence(FadeInOut(), "FadeInOut");
}

Sequence UIManager1::FadeInOut() {
  Engine& e = engine();
  auto* scenes = e.service<SceneManager>();
  const std::shared_ptr<AsyncOperation> load = scenes ? scenes->loadAsync(run().currentLevelName) : nullptr;
  if (load) co_await waitFor(load);
  if (!load || load->failed) {
    // The level stays as it was, lost or won: the menu is the way on.
    e.log().write("replay: " + run().currentLevelName + " could not be loaded; back to the menu");
    OnMenu();
    co_return;
  }
  co_await waitSeconds(kFadeHold);
  show(levelPanel, false);
  show(homePanel, false);
  show(loadingpanel, false);
  show(mainPanel, false);
  showImage(fadepanel, false);
  show(inGamePlayPanel, true);
  run().clock.restart();  // the run starts again as the play gate opens
  run().isGameStart = true;
  if (auto* sounds = SoundManger::instance(e)) sounds->EngineSound();
}

void UIManager1::OnMenu() {
  engine().time().setTimeScale(1);
  ResetStars();
  // Out of a race the menu button also leaves its room (back to the start scene, on the
  // lobby page), so the others do not race a rider who has gone.
  if (auto* exit = engine().service<RaceExit>(); exit && raceLevel(engine())) {
    exit->leaveRace();
    return;
  }
  if (auto* scenes = engine().service<SceneManager>()) scenes->load("StartScene");
}

void UIManager1::OnLobbyMenu() {
  engine().time().setTimeScale(1);
  ResetStars();
  if (auto* exit = engine().service<RaceExit>())
    exit->leaveRace();
  else
    OnMenu();
}

Sequence UIManager1::loadScene() {
  co_await waitSeconds(kFadeHold);
  if (auto* scenes = engine().service<SceneManager>()) scenes->load("StartScene");
}

}  // namespace stuntline
