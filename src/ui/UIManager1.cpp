/*
 * Drives the menu pages, level grid, settings, bike choice display and pause page. Creation resets
 * the shared LevelRun, publishes this controller as the current instance and registers the
 * sequences that handlers later start by name; the first frame then puts the stored settings onto
 * the toggles. Picking a level writes its name and number into the run, and startLevel() loads it,
 * at once or after the control choice page. Each tick handles Escape first, then the restart keys,
 * then the labels and arrows. Settings live in the preferences under text values that the handlers
 * write and the first frame reads back.
 */
#include "ui/UIManager1.hpp"

#include "ads/AdManager.hpp"
#include "bike/BikeStatics.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/render/LinkOpener.hpp"
#include "platform/scene/LinkSettings.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/Scrollbar.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/Tween.hpp"
#include "storage/DataManager.hpp"
#include "storage/LevelBests.hpp"
#include "storage/PreferenceKeys.hpp"
#include "ui/GarageColors.hpp"
#include "ui/LevelEditor.hpp"
#include "ui/LevelGrid.hpp"
#include "ui/RideEvents.hpp"

namespace stuntline {

void UIManager1::describe(FieldList<UIManager1>& f) {
  f.field("levelScrollView", &UIManager1::levelScrollView)
      .field("homePanel", &UIManager1::homePanel)
      .field("levelPanel", &UIManager1::levelPanel)
      .field("mainPanel", &UIManager1::mainPanel)
      .field("loadingpanel", &UIManager1::loadingpanel)
      .field("inGamePlayPanel", &UIManager1::inGamePlayPanel)
      .field("pausePanel", &UIManager1::pausePanel)
      .field("levelCompletePanel", &UIManager1::levelCompletePanel)
      .field("gameOverPanel", &UIManager1::gameOverPanel)
      .field("fadepanel", &UIManager1::fadepanel)
      .field("bikeSelectionPanel", &UIManager1::bikeSelectionPanel)
      .field("instructionPanel", &UIManager1::instructionPanel)
      .field("Multiplayer", &UIManager1::Multiplayer)
      .field("SelectControlPannel", &UIManager1::SelectControlPannel)
      .field("setting", &UIManager1::setting)
      .field("home", &UIManager1::home)
      .field("checkmarkON", &UIManager1::checkmarkON)
      .field("checkmarkOFF", &UIManager1::checkmarkOFF)
      .field("checkmarkUI", &UIManager1::checkmarkUI)
      .field("checkmarkTilt", &UIManager1::checkmarkTilt)
      .field("ghostByScore", &UIManager1::ghostByScore)
      .field("ghostByTime", &UIManager1::ghostByTime)
      .field("UIControlsButtons", &UIManager1::UIControlsButtons)
      .field("Levels", &UIManager1::Levels)
      .field("minScore", &UIManager1::minScore)
      .field("coinsPerLevel", &UIManager1::coinsPerLevel)
      .field("Bikes", &UIManager1::Bikes)
      .field("flipLabel", &UIManager1::flipLabel)
      .field("AirTimeLabel", &UIManager1::AirTimeLabel)
      .field("levelDisplay", &UIManager1::levelDisplay)
      .field("loadingMessage", &UIManager1::loadingMessage)
      .field("collectedCoins", &UIManager1::collectedCoins)
      .field("scoreDisplay", &UIManager1::scoreDisplay)
      .field("runTimeDisplay", &UIManager1::runTimeDisplay)
      .field("coinImage", &UIManager1::coinImage)
      .field("loadingSlider", &UIManager1::loadingSlider)
      .field("leftArrow", &UIManager1::leftArrow)
      .field("rightArrow", &UIManager1::rightArrow)
      .field("bikeLeftArrow", &UIManager1::bikeLeftArrow)
      .field("bikeRightArrow", &UIManager1::bikeRightArrow)
      .field("play", &UIManager1::play)
      .field("settings", &UIManager1::settings)
      .field("upgrades", &UIManager1::upgrades)
      .field("NextlevelButton", &UIManager1::NextlevelButton)
      .field("restartButton", &UIManager1::restartButton)
      .field("lobbyMenuBtn", &UIManager1::lobbyMenuBtn)
      .field("menuBtn", &UIManager1::menuBtn)
      .field("bikeCounter", &UIManager1::bikeCounter)
      .field("Temp", &UIManager1::Temp)
      .field("levelgrid", &UIManager1::levelgrid)
      .field("messages", &UIManager1::messages)
      .field("CarPrice", &UIManager1::CarPrice)
      .field("bikeDetails", &UIManager1::bikeDetails)
      .field("trackslider", &UIManager1::trackslider)
      .field("coins", &UIManager1::coins)
      .field("score", &UIManager1::score)
      .field("selectText", &UIManager1::selectText)
      .field("garageMessage", &UIManager1::garageMessage)
      .field("bikePrices", &UIManager1::bikePrices)
      .field("garageCoins", &UIManager1::garageCoins)
      .field("rateUsMessage", &UIManager1::rateUsMessage);
  f.handler("OnSetting", &UIManager1::OnSetting)
      .handler("OnSettingBack", &UIManager1::OnSettingBack)
      .handler("OnControlBack", &UIManager1::OnControlBack)
      .handler("OnHelpback", &UIManager1::OnHelpback)
      .handler("OnPlay", &UIManager1::OnPlay)
      .handler("multiPlayer", &UIManager1::multiPlayer)
      .handler("OnMoreGames", &UIManager1::OnMoreGames)
      .handler("OnReview", &UIManager1::OnReview)
      .handler("OnclickRateUs", &UIManager1::OnclickRateUs)
      .handler("OnSoundOnOff", &UIManager1::OnSoundOnOff)
      .handler("TouchControls", &UIManager1::TouchControls)
      .handler("OnGhostChoice", &UIManager1::OnGhostChoice)
      .handler("OnLevelSelect", &UIManager1::OnLevelSelect)
      .handler("OnLeftArrow", &UIManager1::OnLeftArrow)
      .handler("OnRightArrow", &UIManager1::OnRightArrow)
      .handler("OnBack", &UIManager1::OnBack)
      .handler("OnPause", &UIManager1::OnPause)
      .handler("OnContinue", &UIManager1::OnContinue)
      .handler("OnRepos", &UIManager1::OnRepos)
      .handler("OnReset", &UIManager1::OnReset)
      .handler("OnReplay", &UIManager1::OnReplay)
      .handler("OnNextLevel", &UIManager1::OnNextLevel)
      .handler("OnMenu", &UIManager1::OnMenu)
      .handler("OnWatchAgain", &UIManager1::OnWatchAgain)
      .handler("OnWatchBack", &UIManager1::OnWatchBack)
      .handler("OnWatchFast", &UIManager1::OnWatchFast)
      .handler("OnLobbyMenu", &UIManager1::OnLobbyMenu)
      .handler("OnClickLeftDown", &UIManager1::OnClickLeftDown)
      .handler("OnClickLeftUp", &UIManager1::OnClickLeftUp)
      .handler("OnClickRightDown", &UIManager1::OnClickRightDown)
      .handler("OnClickRightUp", &UIManager1::OnClickRightUp)
      .handler("OnClickAccelrateDown", &UIManager1::OnClickAccelrateDown)
      .handler("OnClickAccelrateUp", &UIManager1::OnClickAccelrateUp)
      .handler("OnClickBrakeDown", &UIManager1::OnClickBrakeDown)
      .handler("OnClickBrakeUp", &UIManager1::OnClickBrakeUp)
      .handler("OnupGrade", &UIManager1::OnupGrade)
      .handler("OnLeftArrowBike", &UIManager1::OnLeftArrowBike)
      .handler("OnRightArrowBike", &UIManager1::OnRightArrowBike)
      .handler("OnSelectBike", &UIManager1::OnSelectBike)
      .handler("onBikeSelectionBack", &UIManager1::onBikeSelectionBack);
}

// Joins two engine-wide states behind one result: the instance and isLeftOrRight come from
// MenuStatics, the level's name, number and started flag from LevelRun. Callers also assign
// through the result, as onCreate() does with the instance.
UIManager1Statics UIManager1::statics(Engine& engine) {
  MenuStatics& own = engine.state<MenuStatics>();
  LevelRun& run = LevelRun::of(engine);
  return {own.instance, run.isGameStart, run.currentLevelName, run.currentLevel, own.isLeftOrRight};
}

void UIManager1::show(const Handle<SceneObject>& page, bool shown) {
  if (page) page->setActive(shown);
}

// Searches only while a handle is empty. onTick() repeats the call, so an advert object that turns
// up after this controller was created is still found.
void UIManager1::lookUpAdverts() {
  if (!korrinAds)
    if (auto o = engine().findByTag("korrin")) korrinAds = o->getComponent<AdManager>();
  if (!AdsManager)
    if (auto o = engine().findByTag("interstitial")) AdsManager = o->getComponent<InterstitialAd>();
}

// Without a ride keeper nothing can be watched, so the answer is false and adverts and pausing
// work as usual.
bool UIManager1::rideWatched() const {
  const auto* rides = engine().service<RideEvents>();
  return rides && rides->watching();
}

// A recorded ride being watched is the player's own run played back: no advert breaks in.
void UIManager1::showInterstitial() {
  if (rideWatched()) {
    engine().log().write("advert: none while a ride is watched");
    return;
  }
  if (AdsManager) AdsManager->ShowInterstitial();
}

// Follows the same rule as showInterstitial(): the check comes before the advert object is
// touched, and the log records why nothing appeared.
void UIManager1::showVideoAdvert() {
  if (rideWatched()) {
    engine().log().write("advert: none while a ride is watched");
    return;
  }
  if (korrinAds) korrinAds->ShowAd();
}

void UIManager1::showControlButtons(bool shown) {
  for (const auto& b : UIControlsButtons) show(b, shown);
}

// The toggle handlers take no argument and learn which control was pressed from the name of the
// selected object. With no interface service or no selection the name is empty, which matches none
// of the names they compare with, so they change nothing.
std::string UIManager1::pressedControlName() const {
  auto* ui = engine().service<InterfaceService>();
  if (!ui) return {};
  auto selected = ui->selectedObject();
  return selected ? selected->name() : std::string{};
}

// --- lifecycle ---------------------------------------------------------------------------

void UIManager1::onCreate() {
  // The run as a new controller finds it: nothing under way, the level in play kept.
  run().reset();
  // The slider supplies both the permitted lean range and the starting lean. Without it the run
  // gets a default range and no lean. The range is set before the lean in both cases.
  if (const Slider* tuning = Temp.tryGet()) {
    run().setLeanRange({tuning->minValue, tuning->maxValue});
    run().setLean(tuning->value());
  } else {
    run().setLeanRange({});
    run().setLean(0);
  }
  // The run is given this controller here, and onDestroying() takes it out again with detach();
  // the two calls belong together.
  run().attach(std::static_pointer_cast<UIManager1>(shared_from_this()));
  auto& prefs = engine().preferences();
  prefs.setInt(prefkeys::IsForFirstTime, 1);
  show(levelgrid, true);
  auto* scenes = engine().service<SceneManager>();
  if (scenes) showBuiltLevels(engine().log(), Levels, scenes->buildList());
  if (coins) coins->text = "Coins:" + std::to_string(prefs.getInt(prefkeys::Coins));
  if (score) score->text = "Score:" + std::to_string(prefs.getInt(prefkeys::Score));
  lookUpAdverts();
  engine().time().setTargetFrameRate(54);
  // Set during creation because other components, such as the track hints, look the menu up on
  // their first frame.
  statics().instance = handleAs<UIManager1>();
  reachedLevelNumber = DataManager::reachedLevel(prefs);
  // One entry is pushed per level, an empty handle where the level has no editor or lock, so that
  // a lock's index stays in step with its level. Skipping such a level would shift all later locks
  // by one.
  std::vector<Handle<SceneObject>> locks;
  for (const auto& level : Levels) {
    Handle<LevelEditor> editor = level ? level->getComponent<LevelEditor>() : Handle<LevelEditor>{};
    locks.push_back(editor ? editor->levelLock : Handle<SceneObject>{});
  }
  DataManager::OnStart(prefs, DataManager::statics(engine()), reachedLevelNumber, locks);
  // Each level button shows the stars its record holds.
  for (std::size_t n = 0; n < Levels.size(); ++n)
    if (auto editor = Levels[n] ? Levels[n]->getComponent<LevelEditor>() : Handle<LevelEditor>{}) {
      // Records are numbered from 1 while Levels counts from 0, so Levels[0] reads the record of
      // level 1. With 2 stored stars, k of 0 and 1 are lit and k of 2 is switched off.
      const int stars = DataManager::storedStars(prefs, static_cast<int>(n) + 1);
      for (std::size_t k = 0; k < editor->stars.size(); ++k)
        if (const auto& star = editor->stars[k]) star->setActive(static_cast<int>(k) < stars);
      // And its best time and score, once it has been won.
      const LevelBest best = storedBest(prefs, static_cast<int>(n) + 1);
      // Time and score are looked at separately, and a level without a stored value gets an empty
      // text in place of whatever the template held.
      if (TextLabel* time = editor->bestTime.tryGet())
        time->text = best.timeMs ? runTimeText(*best.timeMs) : std::string();
      if (TextLabel* points = editor->bestScore.tryGet())
        points->text = best.score ? std::to_string(*best.score) : std::string();
    }
  // startSequence() is called with these exact strings, so a name changed here must change at its
  // call as well. The lambdas hold a bare pointer to this controller.
  offerSequence("FalseBooleanValue", [this] { return FalseBooleanValue(); });
  offerSequence("LoadLevel", [this] { return LoadLevel(); });
  offerSequence("ScoreCounting", [this] { return ScoreCounting(); });
  offerSequence("loadScene", [this] { return loadScene(); });
}

void UIManager1::onDestroying() {
  // Clears the shared instance only if it still means this object. When a new controller has
  // registered before the old one is destroyed, an unconditional reset would leave the rest of the
  // game without a menu.
  if (statics().instance.refersTo(this)) statics().instance.reset();
  run().detach(this);
}

void UIManager1::onFirstFrame() {
  auto& prefs = engine().preferences();
  i = 0;
  auto tweenOf = [](const Handle<SceneObject>& o) {
    return o ? o->getComponent<PositionTween>() : Handle<PositionTween>{};
  };
  // A missing object or one without a tween gives an empty handle; OnPlay() and OnBack() test each
  // handle before they play it.
  homePanelPosition = tweenOf(homePanel);
  levelPanelPosition = tweenOf(levelPanel);
  playPosition = tweenOf(play);
  settingsPosition = tweenOf(settings);
  upgradesPosition = tweenOf(upgrades);
  show(leftArrow, false);

  // On the first run the default is stored before the value is read back below, so the "ON" branch
  // sets both toggles. A stored text other than "ON" or "OFF" leaves them as the scene has them.
  if (!prefs.hasKey(prefkeys::Sound)) {
    prefs.setString(prefkeys::Sound, "ON");
    if (checkmarkOFF) checkmarkOFF->setOn(false);
  }
  const std::string sound = prefs.getString(prefkeys::Sound);
  if (sound == "ON") {
    if (checkmarkOFF) checkmarkOFF->setOn(false);
    if (checkmarkON) checkmarkON->setOn(true);
  } else if (sound == "OFF") {
    if (checkmarkOFF) checkmarkOFF->setOn(true);
    if (checkmarkON) checkmarkON->setOn(false);
  }

  // No default is stored for the controls, unlike the sound. Until a choice exists neither branch
  // runs, and the missing key is what makes OnLevelSelect() open the choice page first.
  const std::string controls = prefs.getString(prefkeys::Controls);
  if (controls == "UI") {
    if (checkmarkTilt) checkmarkTilt->setOn(false);
    if (checkmarkUI) checkmarkUI->setOn(true);
    isTiltControls = false;
    showControlButtons(true);
  } else if (controls == "Tilt") {
    if (checkmarkTilt) checkmarkTilt->setOn(true);
    if (checkmarkUI) checkmarkUI->setOn(false);
    isTiltControls = true;
    showControlButtons(false);
  }

  // Anything except "time", a preference never stored included, counts as the ghost by score, so
  // exactly one of the two toggles is on afterwards.
  const bool byTime = prefs.getString(prefkeys::GhostRide) == "time";
  if (ghostByScore) ghostByScore->setOn(!byTime);
  if (ghostByTime) ghostByTime->setOn(byTime);

  statics().isLeftOrRight = true;
  // With no selection stored yet, the bike the garage currently stands at becomes the selected
  // one, and the label says so.
  if (!prefs.hasKey(prefkeys::Selected)) {
    if (selectText) {
      selectText->text = "Selected";
      selectText->color = garage::kSelectedGreen;
    }
    prefs.setInt(prefkeys::Selected, bikeCounter);
  }
}

void UIManager1::onTick() {
  lookUpAdverts();

  auto* input = engine().service<InputService>();
  // The checks below run one after another against the live state of the pages, not as
  // alternatives. A page opened or closed by one check is therefore seen in its new state by the
  // checks after it, which makes their order matter.
  if (input && input->keyDown(keys::kEscape)) {
    // Watching a ride, Escape leaves it (before the win page is back).
    if (rideWatched() && !(levelCompletePanel && levelCompletePanel->activeInHierarchy())) OnWatchBack();
    if (inGamePlayPanel && inGamePlayPanel->activeInHierarchy() && !rideWatched()) {
      OnPause();
      engine().log().write("OnPause Escape");
      showVideoAdvert();
      // Raises flag after a short wait, which lets a later Escape close the pause page that this
      // one opened.
      startSequence("FalseBooleanValue");
    }
    if (pausePanel && pausePanel->activeInHierarchy() && flag) {
      OnContinue();
      flag = false;
    }
    if (setting && setting->activeInHierarchy()) OnSettingBack();
    auto* scenes = engine().service<SceneManager>();
    // Only a scene with build index 0 or below is left by quitting the game; in later scenes
    // Escape stops at the page handling above.
    if (scenes && scenes->currentBuildIndex() <= 0) scenes->quit();
  }

  // When a restart key was handled the rest of the tick is skipped, so neither the run clock nor
  // the labels advance in that frame.
  if (restartKeys()) return;

  // The tuning slider shows the run's lean (a played ride sets its own).
  if (Slider* tuning = Temp.tryGet(); tuning && tuning->value() != run().lean())
    tuning->setValue(run().lean());
  if (scoreDisplay) scoreDisplay->text = std::to_string(engine().state<BikeStatics>().score);
  // The clock is stepped before its text is made, so the label includes the present frame. It is
  // also told whether the run has started and whether a loss is under way, along with the frame's
  // length.
  run().clock.frame(engine().time().frameDelta(), run().isGameStart, run().lossUnderWay);
  if (runTimeDisplay) runTimeDisplay->text = runTimeText(run().clock.milliseconds());

  if (levelScrollView && !levelScrollView->object().activeSelf()) {
    // The grid fits its viewport: nothing to scroll to.
    show(leftArrow, false);
    show(rightArrow, false);
  } else if (levelScrollView) {
    // Without a grid the page step is 0. The arrows are worked out afresh on each tick, so they
    // also follow a scroll bar that is dragged and not only the arrow handlers.
    const float v = levelScrollView->value(), step = levelgrid ? gridPageStep(*levelgrid) : 0;
    show(leftArrow, gridArrowShown(v, step, -1));
    show(rightArrow, gridArrowShown(v, step, +1));
  }

  // Each arrow disappears at its own end of the list: with 5 bikes the right one is hidden at
  // counter 4 and the left one at 0.
  const int lastBike = static_cast<int>(Bikes.size()) - 1;
  show(bikeRightArrow, bikeCounter != lastBike);
  show(bikeLeftArrow, bikeCounter != 0);

  // A bought bike has its own number stored under its key, so any other value means it is still
  // for sale and its price replaces the label. Prices begin with bike 1: bike 3 shows CarPrice[2].
  // Bike 0 has no price entry, and the range check leaves its text alone.
  if (bikeCounter >= 0 && selectText &&
      engine().preferences().getInt(prefkeys::bought(bikeCounter)) != bikeCounter) {
    const int index = bikeCounter - 1;
    if (index >= 0 && index < static_cast<int>(CarPrice.size()))
      selectText->text = std::to_string(CarPrice[static_cast<std::size_t>(index)]);
  }
}

// --- menu pages ----------------------------------------------------------------------------

void UIManager1::OnSetting() {
  show(home, false);
  show(setting, true);
}

void UIManager1::OnSettingBack() {
  show(home, true);
  show(setting, false);
  showInterstitial();
}

void UIManager1::OnControlBack() {
  show(home, true);
  show(SelectControlPannel, false);
  // The home page slid away when the grid opened; bring it back as the grid's BACK does.
  OnBack();
}

void UIManager1::OnHelpback() { show(instructionPanel, false); }

// Opens the level grid. The three home buttons leave together, each after 0.8 seconds, by playing
// their tweens backwards; OnBack() plays the same tweens forwards to bring them in again.
void UIManager1::OnPlay() {
  show(levelPanel, true);
  show(homePanel, false);
  for (auto* t : {&playPosition, &settingsPosition, &upgradesPosition}) {
    if (!*t) continue;
    (*t)->startDelay = 0.8f;
    (*t)->PlayReverse();
  }
  if (homePanelPosition) homePanelPosition->PlayForward();
  if (levelPanelPosition) levelPanelPosition->PlayForward();
  showInterstitial();
}

void UIManager1::multiPlayer() {
  show(homePanel, false);
  show(Multiplayer, true);
}

void UIManager1::OnclickRateUs() {
  // The store page is a setting of the content folder (content/links.json), checked when
  // the game starts; a player who sees no browser open is told why on the page.
  const auto* links = engine().service<LinkSettings>();
  const std::string address = links ? links->rateUs : std::string{};
  std::string message;
  if (!LinkSettings::isWebAddress(address)) {
    engine().log().write("rate us: no store address is set (content/links.json)");
    // The opener is fetched only once the address has passed the check. A missing opener and one
    // that fails to open the page give the same message, which includes the address so that the
    // player can type it in.
    message = "No store page is set for this game";
  } else if (auto* opener = engine().service<LinkOpener>(); !opener || !opener->open(address)) {
    message = "Could not open a browser: " + address;
  }
  // The message is still empty when the browser opened, so this also clears a complaint left by an
  // earlier press.
  if (rateUsMessage) rateUsMessage->text = message;
}

namespace {

// Marks a toggle handler as running for as long as it lives.
class ToggleHandlerScope {
 public:
  // The flag belongs to the controller and is shared by the three toggle handlers. Each returns at
  // once while it is set, so a handler call that arrives while choose() is switching toggles
  // cannot store a second choice or switch them back.
  explicit ToggleHandlerScope(bool& running) : running_(running) { running_ = true; }
  // Clearing in the destructor covers the early returns too, such as a press with an unknown name;
  // a flag left set would make the settings toggles deaf from then on.
  ~ToggleHandlerScope() { running_ = false; }
  // A copy would clear the flag when it was destroyed, while the handler was still running.
  ToggleHandlerScope(const ToggleHandlerScope&) = delete;
  ToggleHandlerScope& operator=(const ToggleHandlerScope&) = delete;

 private:
  bool& running_;
};

// The two toggles of a settings pair: the chosen one stays on (a press while it was on
// flipped it off), its partner goes off.
void choose(const Handle<Toggle>& chosen, const Handle<Toggle>& other) {
  if (chosen) chosen->setOn(true);
  if (other) other->setOn(false);
}

}  // namespace

void UIManager1::OnSoundOnOff() {
  if (inToggleHandler_) return;
  const ToggleHandlerScope scope(inToggleHandler_);
  auto& prefs = engine().preferences();
  const std::string pressed = pressedControlName();
  if (pressed == "ON") {
    prefs.setString(prefkeys::Sound, "ON");
    choose(checkmarkON, checkmarkOFF);
  } else if (pressed == "OFF") {
    prefs.setString(prefkeys::Sound, "OFF");
    choose(checkmarkOFF, checkmarkON);
  }
}

// Stores "time" or "score", the texts onFirstFrame() compares with. A press from a control with
// another name returns before anything is stored.
void UIManager1::OnGhostChoice() {
  if (inToggleHandler_) return;
  const ToggleHandlerScope scope(inToggleHandler_);
  const std::string pressed = pressedControlName();
  if (pressed != "GhostScore" && pressed != "GhostTime") return;
  const bool byTime = pressed == "GhostTime";
  engine().preferences().setString(prefkeys::GhostRide, byTime ? "time" : "score");
  if (byTime)
    choose(ghostByTime, ghostByScore);
  else
    choose(ghostByScore, ghostByTime);
}

// Serves two pages. The names ending in "Selection" come from the choice page shown before a first
// level, and only they start the level that OnLevelSelect() has already put into the run. The
// names with a space come from the settings toggles and change nothing but the scheme.
void UIManager1::TouchControls() {
  if (inToggleHandler_) return;
  const ToggleHandlerScope scope(inToggleHandler_);
  auto& prefs = engine().preferences();
  const std::string pressed = pressedControlName();
  const bool fromChoice = pressed == "UIControlsSelection" || pressed == "TiltControlsSelection";
  const bool ui = pressed == "UIControlsSelection" || pressed == "UI Controls";
  const bool tilt = pressed == "TiltControlsSelection" || pressed == "Tilt Controls";
  if (!ui && !tilt) return;
  if (fromChoice) startLevel();
  prefs.setString(prefkeys::Controls, ui ? "UI" : "Tilt");
  const Handle<Toggle>& chosen = ui ? checkmarkUI : checkmarkTilt;
  const Handle<Toggle>& other = ui ? checkmarkTilt : checkmarkUI;
  if (fromChoice) {
    // The choice page's buttons are not toggles: only the other scheme's toggle goes off.
    if (other) other->setOn(false);
  } else {
    choose(chosen, other);
  }
  showControlButtons(ui);
}

// --- level grid ----------------------------------------------------------------------------

void UIManager1::startLevel() {
  startSequence("LoadLevel");
  if (auto* scenes = engine().service<SceneManager>()) levelLoad_ = scenes->loadAsync(run().currentLevelName);
}

// A load that was never begun or is still going on is not a failure; only a finished one can be.
bool UIManager1::levelLoadFailed() const { return levelLoad_ && levelLoad_->done && levelLoad_->failed; }

// Works on the selected button, which carries all that is needed: its name gives the level and its
// child the lock. The run is changed only after both have been checked, so a locked or misnamed
// button leaves the earlier level in place.
void UIManager1::OnLevelSelect() {
  auto* ui = engine().service<InterfaceService>();
  const Handle<SceneObject> pressed = ui ? ui->selectedObject() : Handle<SceneObject>{};
  if (!pressed) return;
  // The lock is found by position, at child index 1, so the order of a level button's children
  // matters. A button without that child counts as open.
  const auto lock = pressed->child(1);
  if (lock && lock->activeSelf()) return;  // locked
  const std::string& name = pressed->name();
  int number = 0;
  try {
    // Drops the first five characters without checking them: "Level12" gives 12. A name of five
    // characters or fewer gives 0. Text that does not start with a number, or a number too large
    // for an int, makes std::stoi throw, and the press is logged and ignored.
    number = name.size() > 5 ? std::stoi(name.substr(5)) : 0;
  } catch (const std::exception&) {
    engine().log().write("level button '" + name + "' is not named Level + number");
    return;
  }
  run().currentLevelName = name;
  run().currentLevel = number;
  // A player who has not chosen a control scheme goes to the choice page first, and
  // TouchControls() then starts the level stored just above.
  if (engine().preferences().hasKey(prefkeys::Controls)) {
    startLevel();
  } else {
    show(levelPanel, false);
    show(SelectControlPannel, true);
  }
}

// The arrows turn the grid one whole page (see LevelGrid.hpp).
float UIManager1::gridPageBeside(int direction) const {
  const float at = levelScrollView->value();
  return levelgrid ? stuntline::gridPageBeside(*levelgrid, at, direction) : at;
}

// Turning left means there is a page to the right, so that arrow appears at once. The left arrow
// is judged after the move, from the new position, and goes away when no page is left on that
// side.
void UIManager1::OnLeftArrow() {
  show(rightArrow, true);
  if (!levelScrollView) return;
  levelScrollView->setValue(gridPageBeside(-1));
  if (!gridArrowShown(levelScrollView->value(), levelgrid ? gridPageStep(*levelgrid) : 0, -1))
    show(leftArrow, false);
}

// The mirror of OnLeftArrow(): the left arrow appears, and the right one is hidden once the last
// page has been reached.
void UIManager1::OnRightArrow() {
  show(leftArrow, true);
  if (!levelScrollView) return;
  levelScrollView->setValue(gridPageBeside(+1));
  if (!gridArrowShown(levelScrollView->value(), levelgrid ? gridPageStep(*levelgrid) : 0, +1))
    show(rightArrow, false);
}

// Shared way back to the home page from the level grid, the multiplayer page and, through
// OnControlBack(), the control choice. The panel tweens run in reverse of OnPlay().
void UIManager1::OnBack() {
  if (levelPanel && levelPanel->activeInHierarchy()) show(levelPanel, false);
  if (Multiplayer && Multiplayer->activeInHierarchy()) show(Multiplayer, false);
  show(homePanel, true);
  if (homePanelPosition) homePanelPosition->PlayReverse();
  if (levelPanelPosition) levelPanelPosition->PlayReverse();
  // The buttons return one after another, 0.2 seconds apart, in the order play, settings,
  // upgrades. The two arrays are matched by index.
  const float delays[] = {0.8f, 1.0f, 1.2f};
  Handle<PositionTween>* tweens[] = {&playPosition, &settingsPosition, &upgradesPosition};
  for (int k = 0; k < 3; ++k) {
    if (!*tweens[k]) continue;
    (*tweens[k])->startDelay = delays[k];
    (*tweens[k])->PlayForward();
  }
}

// --- play and pause --------------------------------------------------------------------------

void UIManager1::OnPause() {
  // Game time almost stops but is not zero: a real second moves it on by a millionth of a second.
  // OnContinue() sets it back to 1.
  engine().time().setTimeScale(1e-06);
  show(pausePanel, true);
  engine().log().write("OnPause");
  showInterstitial();
  show(inGamePlayPanel, false);
}

void UIManager1::OnContinue() {
  engine().time().setTimeScale(1);
  // The in-game panel was hidden during the pause, so a button held when it began may never have
  // reported its release. Clearing all four keeps the bike from riding on with a control stuck
  // down.
  bLeft = bRight = bAccelrate = bBrake = false;
  show(pausePanel, false);
  show(inGamePlayPanel, true);
}

// Started by Escape in onTick(). Because flag is raised only after the wait, the Escape check for
// the pause page does not see it raised by this sequence within the same pass.
Sequence UIManager1::FalseBooleanValue() {
  co_await waitSeconds(1e-06);
  flag = true;
}

// Loads by build index and not by name, so the scene listed first in the build is the one that
// opens.
void UIManager1::OnReset() {
  if (auto* scenes = engine().service<SceneManager>()) scenes->load(0);
}

}  // namespace stuntline
