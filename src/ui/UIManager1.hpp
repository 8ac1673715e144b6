// The menu controller on "MainParent": owns every interface page, answers every interface
// button and starts level loads. The run it shows (the play gate, the level, the lean, the
// bike's start point, the end flags and the clock) is the engine's LevelRun; the fields and
// statics of the run's old names here are views onto it. While it lives the controller is
// the run's pages (RunPages.hpp): the ride keeper and the race ask it through the run.
// "MainParent" survives scene loads, so one controller runs the menus, the heads-up
// display and the end pages, until the next visit to the start scene replaces it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "run/LevelRun.hpp"
#include "run/RunPages.hpp"
#include "storage/WinBanking.hpp"

namespace stuntline {

class AdManager;
class InterstitialAd;
class Image;
class PositionTween;
class Scrollbar;
class Slider;
class TextLabel;
class Toggle;

class UIManager1;

// The menu's own statics, one set per engine: kept when a new controller is made at the
// next visit to the start scene.
struct MenuStatics {
  Handle<UIManager1> instance;
  bool isLeftOrRight = false;  // garage arrows may act
};

// The menu controller's statics by their names (UIManager1::statics(engine)): its own
// (MenuStatics) and the run's (LevelRun), each a reference to where it is kept.
struct UIManager1Statics {
  Handle<UIManager1>& instance;
  bool& isGameStart;  // the play gate: the bike applies forces only while true
  std::string& currentLevelName;
  int& currentLevel;
  bool& isLeftOrRight;
};

class UIManager1 : public Component, public RunPages {
 public:
  static constexpr std::string_view kTypeName = "UIManager1";

  // --- statics ---------------------------------------------------------------------------
  static UIManager1Statics statics(Engine& engine);
  UIManager1Statics statics() const { return statics(engine()); }

  // --- scene values and state, in the order the interface template lists them --------
  Handle<AdManager> korrinAds;
  Handle<Scrollbar> levelScrollView;
  Handle<SceneObject> homePanel;
  Handle<SceneObject> levelPanel;
  Handle<SceneObject> mainPanel;
  Handle<SceneObject> loadingpanel;
  Handle<SceneObject> inGamePlayPanel;
  Handle<SceneObject> pausePanel;
  Handle<SceneObject> levelCompletePanel;
  Handle<SceneObject> gameOverPanel;
  Handle<Image> fadepanel;
  Handle<SceneObject> bikeSelectionPanel;
  Handle<SceneObject> instructionPanel;
  Handle<SceneObject> Multiplayer;
  Handle<SceneObject> SelectControlPannel;
  Handle<SceneObject> setting;
  Handle<SceneObject> home;
  Handle<Toggle> checkmarkON;
  Handle<Toggle> checkmarkOFF;
  Handle<Toggle> checkmarkUI;
  Handle<Toggle> checkmarkTilt;
  // The settings' ghost choice: the best run by score rides along, or the fastest.
  Handle<Toggle> ghostByScore;
  Handle<Toggle> ghostByTime;
  std::vector<Handle<SceneObject>> UIControlsButtons;
  std::vector<Handle<SceneObject>> Levels;
  std::vector<int> minScore;
  std::vector<int> coinsPerLevel;
  std::vector<Handle<SceneObject>> Bikes;
  Handle<TextLabel> flipLabel;
  Handle<TextLabel> AirTimeLabel;
  Handle<TextLabel> levelDisplay;
  Handle<TextLabel> loadingMessage;  // the loading page's status line: "Loading..." or why not
  Handle<TextLabel> collectedCoins;
  Handle<TextLabel> scoreDisplay;
  Handle<TextLabel> runTimeDisplay;  // the heads-up display's run clock, "m:ss.cc"
  Handle<SceneObject> coinImage;
  Handle<Slider> loadingSlider;
  Handle<SceneObject> leftArrow, rightArrow;
  Handle<SceneObject> bikeLeftArrow, bikeRightArrow;
  Handle<SceneObject> play, settings, upgrades;
  Handle<SceneObject> NextlevelButton, restartButton, lobbyMenuBtn, menuBtn;
  int bikeCounter = 0;
  // The run's start point for a fresh bike (LevelRun.hpp).
  bool& isRepositionedBike() const { return run().isRepositionedBike; }
  Vec3& newBikePos() const { return run().newBikePos; }
  // The lean tuning: the run takes its value and range when the controller is made, and
  // the slider shows the run's lean from then on.
  Handle<Slider> Temp;
  Handle<SceneObject> levelgrid;
  Handle<TextLabel> messages;
  std::vector<int> CarPrice;
  std::vector<Handle<SceneObject>> bikeDetails;
  // A race was completed (LevelRun.hpp).
  bool& multiPlayerMode() const { return run().multiPlayerMode; }
  std::vector<Handle<Slider>> trackslider;
  Handle<TextLabel> coins;
  Handle<TextLabel> score;
  Handle<InterstitialAd> AdsManager;
  Handle<TextLabel> selectText;
  Handle<TextLabel> garageCoins;  // the garage's "Coins:" + total, written when it opens
  // The garage's line under the showroom: why a press of the price bought nothing.
  Handle<TextLabel> garageMessage;
  // The price line of each bike's details card, by bike number: its price, or OWNED.
  std::vector<Handle<TextLabel>> bikePrices;
  bool bLeft = false, bRight = false, bAccelrate = false, bBrake = false;
  bool isTiltControls = false;
  // The home page's line under RATE US: why the store page did not open, when it did not.
  Handle<TextLabel> rateUsMessage;

  static void describe(FieldList<UIManager1>& f);

  void onCreate() override;
  void onFirstFrame() override;
  void onTick() override;
  void onDestroying() override;

  // --- handlers of the menu pages ------------------------------------------------------
  void OnSetting();
  void OnSettingBack();
  void OnControlBack();
  void OnHelpback();
  void OnPlay();
  void multiPlayer();
  void OnMoreGames() {}
  void OnReview() {}
  void OnclickRateUs();
  void OnSoundOnOff();
  void TouchControls();
  // The ghost toggles: stores which best run rides along ("GhostRide": "score" or "time").
  void OnGhostChoice();
  // --- level grid ----------------------------------------------------------------------
  void OnLevelSelect();
  void OnLeftArrow();
  void OnRightArrow();
  void OnBack();
  // Loading screen, then the in-game display with the play gate open (UIManager1LevelLoading.cpp).
  Sequence LoadLevel();
  // --- play, pause and the end pages -----------------------------------------------------
  void OnPause();
  void OnContinue();
  // A fresh bike at the last checkpoint after a loss, still for 0.7 s (UIManager1Repositioning.cpp).
  void OnRepos();
  Sequence WaitToRegenerateBike();
  void OnReset();
  // --- level end (UIManager1LevelEnd.cpp) -----------------------------------------------
  // The finish reached: banks the run once, plays the camera's cut-scene, and 7 s later
  // opens the win page with the score counting up.
  void OnGameComplete();
  // The run lost: the loss page 3 s later, an interstitial with every second loss. Ignored
  // once the level is complete or while a loss is already under way.
  void OnGameOver();
  void OnReplay();
  void OnNextLevel();
  void OnMenu();
  // The win page's lobby button after a race: out of the room, back to the multiplayer
  // menu (the start scene when no race is there to leave).
  void OnLobbyMenu();
  // --- watching a recorded ride (UIManager1Watching.cpp) ---------------------------------
  // The win page's watch-again button: the run just ridden plays again.
  void OnWatchAgain();
  // Clears the run and the end pages and loads the level named, level number `number`, at
  // the end of this frame, for a recorded ride to play in it.
  void watchRide(const std::string& level, int number) override;
  // The play page as a watched ride shows it (no controls, a "REPLAY" line, its own back
  // and fast-forward buttons) or as a ridden one does.
  void showWatching(bool watching) override;
  // The play page's back button (and Escape while watching): the watch ends and the win
  // page shows again.
  void OnWatchBack();
  // The play page's fast-forward button (and its key): the watched ride plays faster, or
  // at its own speed again.
  void OnWatchFast();
  // The screen covered while the frames of a watched ride that are not watched run.
  void coverWatching(bool covered) override;
  // The win page as the ride left it, once a watch has been left: the score and stars of
  // the run, banked and recorded when it was ridden and not again.
  void showWinPageAgain() override;
  // --- the rest of the run's pages (RunPages.hpp) ------------------------------------------
  void putBikeBack() override { OnRepos(); }
  void startLoading() override { startSequence("LoadLevel"); }
  Sequence loading() override { return LoadLevel(); }
  void leaveToMenu() override { OnMenu(); }
  void OnClickLeftDown() { bLeft = true; }
  void OnClickLeftUp() { bLeft = false; }
  void OnClickRightDown() { bRight = true; }
  void OnClickRightUp() { bRight = false; }
  void OnClickAccelrateDown() { bAccelrate = true; }
  void OnClickAccelrateUp() { bAccelrate = false; }
  void OnClickBrakeDown() { bBrake = true; }
  void OnClickBrakeUp() { bBrake = false; }
  // --- garage ----------------------------------------------------------------------------
  // The garage (UIManager1Garage.cpp). The models stand 1000 units apart along -x; the one
  // in view is bikeCounter, and every model is shifted by +1000 x bikeCounter while it shows.
  void OnupGrade();
  void OnLeftArrowBike();
  void OnRightArrowBike();
  void OnSelectBike();
  void onBikeSelectionBack();
  // Slides one model to newPos (local), easing in over about a second of game time, then
  // re-enables the garage arrows.
  Sequence moveBike(Handle<SceneObject> bike, Vec3 newPos);

  int reachedLevel() const { return reachedLevelNumber; }
  // The run's clock (RunClock.hpp): started with the level and stopped at its finish.
  const RunClock& runClock() const { return run().clock; }

 private:
  LevelRun& run() const { return LevelRun::of(engine()); }
  Sequence FalseBooleanValue();
  // The restart key (R, or a controller's Y) anywhere in a run, Enter on the loss page:
  // the level starts again at once, as REPLAY does. True when it did.
  bool restartKeys();
  // A key went down or a finger touched the screen this frame: the waits before the end
  // pages end early.
  bool keyOrTap() const;
  // A wait begun at game time `started` is over: `seconds` have passed, or a key or a tap
  // ended it.
  bool waitOver(double started, double seconds) const;
  // The win page's run time and its NEW BEST lines, from what the win banked.
  void showRunOnWinPage();
  // The name of the control the event system reports as pressed last; empty if none.
  std::string pressedControlName() const;
  // The two kinds of advert at the game's moments; none while a recorded ride is watched.
  void showInterstitial();
  void showVideoAdvert();
  bool rideWatched() const;
  // Starts the level named by currentLevelName: the loading sequence, then the
  // asynchronous load of its scene.
  void startLevel();
  void showControlButtons(bool shown);
  // The scrollbar value of the grid's page beside the one in view, towards the end (+1)
  // or the start (-1).
  float gridPageBeside(int direction) const;
  // True when the level load that startLevel asked for has failed.
  bool levelLoadFailed() const;
  void lookUpAdverts();
  static void show(const Handle<SceneObject>& page, bool shown);

  // --- level end (UIManager1LevelEnd.cpp) -----------------------------------------------
  Sequence waitForWin();
  // The win page lists the banked win's bonus coins, a line each (nothing for a race or a
  // ride watched again).
  void showWinBonuses();
  Sequence ScoreCounting();
  Sequence waitForlose();
  Sequence FadeInOut();
  Sequence loadScene();
  // The run's buttons, end flags, score and coins cleared, the win page closed: a level
  // about to be played again (or watched).
  void clearRun();
  // Unlights the win page's stars and closes it, when it is open.
  void ResetStars();
  // Starts the cut-scene of the level's main camera.
  void playCutScene();
  // Lights star k (0 to 2) of the win page; its tween and sound play when it first lights
  // in a count-up.
  void lightStar(std::size_t k, bool& litBefore);
  // The first-star threshold of the current level; none outside the minScore list.
  std::optional<int> starThreshold() const;
  // True when the level after the current one has a scene in the build list.
  bool nextLevelBuilt() const;
  // Banks the won run whole (its totals, the level's record and unlock, and the best run
  // the ride keeper hands over, if any) in one transaction; the win page shows what it banked.
  void bankWin(WinKeepsake* bestRun);

  // --- garage (UIManager1Garage.cpp) ------------------------------------------------------
  // Starts one moveBike per model towards the layout that shows bike `shown`: each model
  // at its base position + (1000 x shown, 0, 0).
  void slideBikesTo(int shown);
  void showBikeDetails(int bike, bool shown);
  void hideAllBikeDetails();
  void setSelectText(const std::string& text, const Color& color);
  // Buys bike k at its price when the stored coins cover it. Empty when bought; otherwise
  // the reason, as the garage says it ("Not enough coins: 320 of 500").
  std::optional<std::string> buyBike(int k);
  // Bike k is the free first bike or was bought.
  bool ownsBike(int k);
  // Each card's price line: "OWNED" for a bike owned, else its price in coins.
  void showBikePrices();
  void sayInGarage(const std::string& text);

  Handle<PositionTween> homePanelPosition, levelPanelPosition, playPosition, settingsPosition,
      upgradesPosition;
  int reachedLevelNumber = 0;
  bool flag = false;
  // What the last win banked, as the win page shows it; none before the win is banked (or
  // for a watched ride, which banks nothing).
  std::optional<Banked> banked_;
  // The run time and bests the win page shows: set as the win is banked and kept while its
  // ride is watched again (a watched ride banks nothing); none for a run not banked.
  struct WinShown {
    int timeMs = 0;
    BestsKept bests;
  };
  std::optional<WinShown> winShown_;
  int i = 0;
  // The scene load startLevel asked for; LoadLevel checks it after each wait.
  std::shared_ptr<AsyncOperation> levelLoad_;
  // Set while a settings toggle's handler runs: switching a toggle runs its handler at
  // once, and the calls this causes from inside the handler have nothing left to do.
  bool inToggleHandler_ = false;
  // The garage models' local positions in the base layout (bike 0 in view).
  std::vector<Vec3> bikeBase_;
};

}  // namespace stuntline
