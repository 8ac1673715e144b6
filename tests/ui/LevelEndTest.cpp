// The level end over the real interface, in a real level: the win banks the run once,
// plays the camera's cut-scene and opens the win page 7 s later, where the score counts up
// and lights the stars by the level's threshold; a loss opens the loss page 3 s later with
// an interstitial every second time; the latches keep a finished level from being lost and
// a loss from counting twice; next level, replay and menu lead on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game.hpp"
#include "bike/BikeStatics.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/LocalVideoAdService.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/render/TimelinePlayer.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/TextLabel.hpp"
#include "replay/BestRides.hpp"
#include "storage/LevelBests.hpp"
#include "ui/CMScript.hpp"
#include "ui/RideEvents.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

class LevelEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir);
    bootIntoLevel1();
  }
  void TearDown() override {
    game.reset();
    fs::remove_all(dir);
  }

  // A fresh game on the shipped content (or the given folder) at the menu.
  void bootMenu(const fs::path& content = {}) {
    game.reset();
    fs::remove_all(dir / "prefs.db");
    GameOptions o;
    o.headless = true;
    o.prefs = dir / "prefs.db";
    o.logToStderr = false;
    o.content = content;
    // A copy of the content folder takes the build's level scenes and sounds with it.
    if (!content.empty()) o.generated = STUNTLINE_TEST_GENERATED_DIR;
    game = std::make_unique<Game>(o);
    game->boot();
    // These tests follow the moments that ask for adverts; how often one may show is the
    // pacing's business (tests/ads/AdvertPacingTest.cpp), so every advert asked for shows.
    engine().service<LocalInterstitialService>()->setPacing(nullptr);
    engine().service<LocalVideoAdService>()->setPacing(nullptr);
    prefs().setString("Controls", "UI");
    frames(3);
    ui = UIManager1::statics(engine()).instance;
    ASSERT_TRUE(ui);
  }
  // A fresh game: the menu, then Level1 picked from the grid and played.
  void bootIntoLevel1() {
    bootMenu();
    ui->OnPlay();
    frames(60);
    click(ui->Levels[0]);
    seconds(2.2);
    ASSERT_EQ(game->scenes().currentName(), "Level1");
    ASSERT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
    ASSERT_TRUE(UIManager1::statics(engine()).isGameStart);
  }
  Engine& engine() { return game->engine(); }
  PreferenceStore& prefs() { return engine().preferences(); }
  BikeStatics& run() { return engine().state<BikeStatics>(); }
  void frames(int n) {
    for (int k = 0; k < n; ++k) game->runFrame();
  }
  // Frames until `s` seconds of real (unscaled) time have passed.
  void seconds(double s) {
    const double until = engine().time().unscaledTime() + s;
    while (engine().time().unscaledTime() < until) game->runFrame();
  }
  void click(const Handle<SceneObject>& object) {
    engine().service<InterfaceService>()->queueClick(*object->getComponent<Control>());
    frames(1);
  }
  int logCount(const std::string& text) const {
    const auto& lines = game->engine().log().lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != l.npos; }));
  }
  int interstitials() { return engine().service<LocalInterstitialService>()->shown(); }
  Handle<SceneObject> litStar(int k) {
    return engine().findByPath("MainParent/LevelCompletePanel/StarSlot" + std::to_string(k) + "/Star" +
                               std::to_string(k));
  }
  std::string winScore() {
    return engine().findByPath("MainParent/LevelCompletePanel/WinScore")->getComponent<TextLabel>()->text;
  }
  // Gives the level's main camera a short cut-scene, unless the level brings its own.
  Handle<TimelinePlayer> cutScene() {
    auto camera = engine().findByTag("MainCamera");
    if (!camera->getComponent<CMScript>()) {
      camera->setActive(false);
      auto timeline = camera->addComponent<TimelinePlayer>();
      timeline->times = {0, 3};
      timeline->positions = {{0, 5, -20}, {10, 3, -12}};
      camera->addComponent<CMScript>();
      camera->setActive(true);
    }
    return camera->getComponent<TimelinePlayer>();
  }
  // Reports the win with this score and threshold, waits for the win page and follows the
  // count-up to its end: the label at each frame tick from the page's first, and the count
  // at which each star lit.
  struct CountUp {
    std::vector<int> counts;
    int litAt[3] = {0, 0, 0};
  };
  CountUp winAndCount(int score, int minScore) {
    ui->minScore[0] = minScore;
    run().score = score;
    ui->OnGameComplete();
    seconds(6.9);
    for (int guard = 0; guard < 60 && !ui->levelCompletePanel->activeSelf(); ++guard) frames(1);
    EXPECT_TRUE(ui->levelCompletePanel->activeInHierarchy());
    CountUp out;
    for (int guard = 0; guard < 2000; ++guard) {
      const int shown = std::stoi(winScore());
      out.counts.push_back(shown);
      for (int k = 0; k < 3; ++k)
        if (!out.litAt[k] && litStar(k + 1)->activeSelf()) out.litAt[k] = shown;
      if (shown == score) break;
      frames(1);
    }
    return out;
  }

  fs::path dir = fs::temp_directory_path() / ("stuntline-level-end-" + std::to_string(::getpid()));
  std::unique_ptr<Game> game;
  Handle<UIManager1> ui;
};

TEST_F(LevelEnd, AWinBanksTheRunOncePlaysTheCutSceneAndOpensTheWinPageSevenSecondsLater) {
  prefs().setInt("score", 100);
  prefs().setInt("coins", 5);
  prefs().setInt("isForFirstTime", 0);
  const auto timeline = cutScene();
  run().score = 340;
  run().coinsCollected = 4;
  ui->OnGameComplete();
  EXPECT_TRUE(engine().log().contains("Complete"));
  frames(1);  // banked with the ride, which closes as the next frame starts
  EXPECT_EQ(prefs().getInt("score"), 440);
  EXPECT_EQ(prefs().getInt("coins"), 5 + 4 + 11);  // with Level1's first-win bonus
  EXPECT_EQ(prefs().getInt("isForFirstTime"), 1);
  EXPECT_FALSE(UIManager1::statics(engine()).isGameStart);
  EXPECT_FALSE(ui->inGamePlayPanel->activeSelf());
  EXPECT_TRUE(timeline->isPlaying());
  seconds(1);
  ui->OnGameComplete();  // the rider passes through the finish again
  EXPECT_EQ(prefs().getInt("score"), 440);
  EXPECT_EQ(prefs().getInt("coins"), 20);
  seconds(5.9);
  EXPECT_FALSE(ui->levelCompletePanel->activeSelf());
  seconds(0.1);
  EXPECT_TRUE(ui->levelCompletePanel->activeInHierarchy());
  EXPECT_TRUE(ui->NextlevelButton->activeInHierarchy());
  EXPECT_FALSE(ui->lobbyMenuBtn->activeInHierarchy());
  seconds(10);
  EXPECT_EQ(winScore(), "340");
  EXPECT_EQ(logCount("advert: video shown"), 1) << "one win page, one video advert";
  EXPECT_EQ(prefs().getInt("LevelCompleted"), 1) << "Level1 recorded";
}

// Everything the win keeps is stored in the frame after the finish, in one go: the
// totals, the level's record with its stars, the reached level, the next level's unlock
// and the best run with the key naming it. The win page only shows it.
TEST_F(LevelEnd, TheWholeWinIsBankedAtTheFinishAndTheWinPageWritesNothing) {
  ui->minScore[0] = 400;
  run().score = 1200;  // two stars over 400 (above 900, not above 1400)
  run().coinsCollected = 6;
  ui->OnGameComplete();
  frames(1);
  EXPECT_EQ(prefs().getInt("score"), 1200);
  EXPECT_EQ(prefs().getInt("coins"), 6 + 11 + 5 + 5);  // the first win and two stars
  EXPECT_EQ(prefs().getInt("LevelCompleted"), 1);
  EXPECT_EQ(prefs().getString("Lvl1"),
            R"({"levelNo":1,"isLevelLocked":false,"isLevelCompleted":true,"star":2})");
  EXPECT_EQ(prefs().getString("Lvl2"),
            R"({"levelNo":2,"isLevelLocked":false,"isLevelCompleted":false,"star":0})");
  const fs::path ride = dir / "rides" / "Level1.ride";
  ASSERT_TRUE(fs::exists(ride));
  std::ifstream in(ride, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(prefs().getString("BestRide1"), BestRides::identityOf(bytes));
  EXPECT_TRUE(engine().log().contains(
      "level end: banked score 1200, coins 27 (bonuses 21), 2 stars for Level1, with the best run"));

  const auto banked = prefs().entries();
  seconds(7.2);
  ASSERT_TRUE(ui->levelCompletePanel->activeInHierarchy());
  seconds(5);
  EXPECT_EQ(winScore(), "1200");
  EXPECT_TRUE(litStar(2)->activeSelf());
  EXPECT_FALSE(litStar(3)->activeSelf());
  const auto after = prefs().entries();
  ASSERT_EQ(after.size(), banked.size());
  for (std::size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].key, banked[k].key);
    EXPECT_EQ(after[k].intValue, banked[k].intValue) << after[k].key;
    EXPECT_EQ(after[k].stringValue, banked[k].stringValue) << after[k].key;
  }
}

// The win's log line names what was banked beside the totals: the best run by score, the
// fastest, both, or neither.
TEST_F(LevelEnd, TheWinsLogLineSaysWhichRunsWereBankedWithIt) {
  struct Case {
    double rideSeconds;
    int score;
    const char* with;  // how the line ends (the stars are the level's record: one, from the first)
  };
  const Case cases[] = {
      {3, 1200, "1 stars for Level1, with the best run and the fastest run"},  // the first win: both
      {1.5, 600, "1 stars for Level1, with the fastest run"},                  // faster, lower
      {4, 1500, "1 stars for Level1, with the best run"},                      // slower, higher
      {4, 900, "1 stars for Level1"},                                          // slower and lower
  };
  ui->minScore[0] = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with);
    if (&c != &cases[0]) {
      ui->OnReplay();
      seconds(1);
      ASSERT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
    }
    seconds(c.rideSeconds);
    run().score = c.score;
    ui->OnGameComplete();
    frames(1);
    const auto& lines = engine().log().lines();
    const auto line = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
      return l.starts_with("level end: banked score");
    });
    ASSERT_NE(line, lines.rend());
    EXPECT_TRUE(line->ends_with(c.with)) << *line;
    seconds(7.2);
  }
}

// The grid shows each level's stars as its record holds them: the best won.
TEST_F(LevelEnd, TheLevelGridShowsTheBestStarsWon) {
  winAndCount(2000, 400);  // three stars
  ui->OnReplay();
  seconds(1);
  ASSERT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  winAndCount(500, 400);  // one
  ui->OnMenu();
  frames(3);
  ui = UIManager1::statics(engine()).instance;
  ASSERT_TRUE(ui);
  for (int k = 1; k <= 3; ++k) {
    const auto star = engine().findByPath(
        "MainParent/MainPanel/LevelPanel/Offset/LevelScrollView/Grid/Level1/LevelStar" + std::to_string(k));
    ASSERT_TRUE(star);
    EXPECT_TRUE(star->activeSelf()) << "Level1 star " << k;
    const auto next = engine().findByPath(
        "MainParent/MainPanel/LevelPanel/Offset/LevelScrollView/Grid/Level2/LevelStar" + std::to_string(k));
    EXPECT_FALSE(next->activeSelf()) << "Level2 star " << k;
  }
}

TEST_F(LevelEnd, TheScoreCountsUpTwentyATickAndLightsEachStarOnceAsItPassesItsThreshold) {
  struct Case {
    const char* what;
    int score, minScore;
    int litAt[3];  // the count at which each star lights; 0: never
  };
  const Case cases[] = {
      {"1600 over 1000", 1600, 1000, {1020, 1520, 0}},
      {"1510 over 1000: the second star only at the capped last step", 1510, 1000, {1020, 1510, 0}},
      {"a score not a multiple of 20 ends on itself", 1234, 1000, {1020, 0, 0}},
      {"all three", 2000, 400, {420, 920, 1420}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bootIntoLevel1();
    const int starSoundsBefore = logCount("audio: play Sound/Stars");
    const CountUp up = winAndCount(c.score, c.minScore);
    std::vector<int> expected;
    for (int n = 20; n < c.score; n += 20) expected.push_back(n);
    expected.push_back(c.score);
    EXPECT_EQ(up.counts, expected);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(up.litAt[k], c.litAt[k]) << "star " << k + 1;
    const int lit =
        static_cast<int>(std::count_if(std::begin(c.litAt), std::end(c.litAt), [](int n) { return n; }));
    frames(30);
    EXPECT_EQ(logCount("audio: play Sound/Stars") - starSoundsBefore, lit) << "one chime per star";
    for (int k = 0; k < lit; ++k)
      EXPECT_FLOAT_EQ(litStar(k + 1)->transform().localScale().x, 1.0f) << "star " << k + 1 << " grown in";
  }
}

TEST_F(LevelEnd, AScoreOfNothingCountsNothingAndLeavesTheLabelAsItWas) {
  run().score = 0;
  engine().findByPath("MainParent/LevelCompletePanel/WinScore")->getComponent<TextLabel>()->text =
      "untouched";
  ui->OnGameComplete();
  seconds(7.5);
  EXPECT_TRUE(ui->levelCompletePanel->activeInHierarchy());
  EXPECT_EQ(winScore(), "untouched");
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(litStar(k)->activeSelf());
}

TEST_F(LevelEnd, AReplayedWinShowsOnlyTheStarsItEarnsAgain) {
  winAndCount(2000, 400);
  ui->OnReplay();
  EXPECT_FALSE(ui->levelCompletePanel->activeSelf());
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(litStar(k)->transform().localScale().x, 0.0f);
  seconds(1);
  ASSERT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  winAndCount(500, 400);
  frames(30);
  EXPECT_FLOAT_EQ(litStar(1)->transform().localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(litStar(2)->transform().localScale().x, 0.0f);
  EXPECT_FLOAT_EQ(litStar(3)->transform().localScale().x, 0.0f);
}

// The win page lists the bonuses the win banked, a line each: the first win of Level1
// and its stars; the same level won again brings only the star it had not earned yet.
TEST_F(LevelEnd, TheWinPageListsTheBonusesBankedAndAWinAgainListsOnlyNewStars) {
  const auto line = [this](int k) {
    return engine()
        .findByPath("MainParent/LevelCompletePanel/WinBonuses/BonusLine" + std::to_string(k))
        ->getComponent<TextLabel>()
        ->text;
  };
  const auto bonuses = [this] { return engine().findByPath("MainParent/LevelCompletePanel/WinBonuses"); };
  run().coinsCollected = 3;
  winAndCount(1200, 400);  // two stars
  EXPECT_TRUE(bonuses()->activeInHierarchy());
  EXPECT_EQ(line(1), "First win +11");
  EXPECT_EQ(line(2), "Star 1 +5");
  EXPECT_EQ(line(3), "Star 2 +5");
  EXPECT_EQ(line(4), "");
  EXPECT_EQ(prefs().getInt("coins"), 3 + 21);

  ui->OnReplay();
  seconds(1);
  run().coinsCollected = 3;
  winAndCount(1200, 400);  // the same two stars: nothing new
  EXPECT_FALSE(bonuses()->activeSelf());
  EXPECT_EQ(prefs().getInt("coins"), 3 + 21 + 3);

  ui->OnReplay();
  seconds(1);
  run().coinsCollected = 3;
  winAndCount(2000, 400);  // the third star, the first time
  EXPECT_TRUE(bonuses()->activeInHierarchy());
  EXPECT_EQ(line(1), "Star 3 +5");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(prefs().getInt("coins"), 3 + 21 + 3 + 3 + 5);
}

TEST_F(LevelEnd, EverySecondLossBringsAnInterstitialAndTwoReportsOfOneLossCountOnce) {
  const int before = interstitials();
  const int expected[] = {0, 1, 1, 2};  // interstitials after the first to the fourth loss
  for (int loss = 0; loss < 4; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss + 1));
    ui->OnGameOver();
    ui->OnGameOver();  // the coin trigger's "World" contact and the crash both report it
    EXPECT_FALSE(ui->inGamePlayPanel->activeSelf());
    EXPECT_EQ(prefs().getInt("isForFirstTime"), 1);
    seconds(2.9);
    EXPECT_FALSE(ui->gameOverPanel->activeSelf());
    seconds(0.15);
    EXPECT_TRUE(ui->gameOverPanel->activeInHierarchy());
    EXPECT_EQ(interstitials() - before, expected[loss]);
    EXPECT_EQ(logCount("Whether gameover"), loss + 1);
    ui->OnReplay();  // a replayed run can be lost again
    EXPECT_FALSE(ui->gameOverPanel->activeSelf());
    seconds(1);
    ASSERT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  }
}

TEST_F(LevelEnd, ALossReportedAfterTheFinishIsIgnored) {
  ui->OnGameComplete();
  ui->OnGameOver();
  seconds(4);
  EXPECT_FALSE(ui->gameOverPanel->activeSelf());
  EXPECT_FALSE(engine().log().contains("Whether gameover"));
  seconds(4);
  EXPECT_TRUE(ui->levelCompletePanel->activeInHierarchy());
}

TEST_F(LevelEnd, AfterARaceTheWinPageLeadsOnlyBackToTheLobbyAndRecordsNoLevel) {
  // The shipped content with a race track: Level1's scene under the name of track 1.
  const fs::path content = dir / "content";
  fs::copy(STUNTLINE_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
  fs::copy_file(fs::path(STUNTLINE_TEST_GENERATED_DIR) / "scenes" / "Level1.json",
                content / "scenes" / "LvlMultiplayer1.json");
  auto list = game->scenes().buildList();
  if (std::find(list.begin(), list.end(), "LvlMultiplayer1") == list.end()) list.push_back("LvlMultiplayer1");
  std::string json = "{\"scenes\": [";
  for (const auto& name : list) json += (name == list.front() ? "\"" : ", \"") + name + "\"";
  std::ofstream(content / "scenes" / "build.json") << json << "]}\n";
  bootMenu(content);
  prefs().setInt("LvlMultiplayerNo", 1);
  game->scenes().loadNow("LvlMultiplayer1");
  UIManager1::statics(engine()).currentLevel = 1;
  ui->mainPanel->setActive(false);
  ui->inGamePlayPanel->setActive(true);
  frames(3);

  run().score = 260;
  run().coinsCollected = 2;
  ui->OnGameComplete();
  EXPECT_TRUE(ui->lobbyMenuBtn->activeSelf());
  for (const auto& hidden : {ui->NextlevelButton, ui->restartButton, ui->menuBtn})
    EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
  EXPECT_EQ(prefs().getInt("score"), 260);
  EXPECT_EQ(prefs().getInt("coins"), 2);
  seconds(9);
  EXPECT_EQ(winScore(), "260");
  EXPECT_FALSE(prefs().hasKey("LevelCompleted"));
}

TEST_F(LevelEnd, TheNextLevelButtonIsOfferedOnlyWhereANextLevelExists) {
  struct Case {
    const char* what;
    int level;
    bool extraScene;  // the build list also names the scene after it
    bool offered;
  };
  const Case cases[] = {
      {"level 1, Level2 built", 1, false, true},
      {"level 48, the last built", 48, false, false},
      {"level 60 is the last, whatever is built", 60, true, false},
  };
  const auto shipped = game->scenes().buildList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = shipped;
    if (c.extraScene) list.push_back("Level" + std::to_string(c.level + 1));
    game->scenes().setBuildList(list);
    game->scenes().loadNow("StartScene");  // a fresh controller
    frames(3);
    ui = UIManager1::statics(engine()).instance;
    UIManager1::statics(engine()).currentLevel = c.level;
    UIManager1::statics(engine()).currentLevelName = "Level" + std::to_string(c.level);
    ui->OnGameComplete();
    EXPECT_EQ(ui->NextlevelButton->activeSelf(), c.offered);
    EXPECT_TRUE(ui->restartButton->activeSelf());
    EXPECT_TRUE(ui->menuBtn->activeSelf());
  }
}

TEST_F(LevelEnd, NextLevelLoadsTheFollowingLevelWithAFreshRun) {
  winAndCount(700, 400);
  run().coinsCollected = 3;
  ui->OnNextLevel();
  EXPECT_TRUE(engine().log().contains("OnNext"));
  EXPECT_FALSE(ui->levelCompletePanel->activeSelf());
  EXPECT_FLOAT_EQ(litStar(1)->transform().localScale().x, 0.0f);
  EXPECT_EQ(run().score, 0);
  EXPECT_EQ(run().coinsCollected, 0);
  EXPECT_EQ(UIManager1::statics(engine()).currentLevel, 2);
  EXPECT_EQ(UIManager1::statics(engine()).currentLevelName, "Level2");
  EXPECT_TRUE(ui->loadingpanel->activeInHierarchy());
  seconds(2.2);
  EXPECT_EQ(game->scenes().currentName(), "Level2");
  EXPECT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  EXPECT_TRUE(UIManager1::statics(engine()).isGameStart);
  ui->OnGameComplete();  // the new level can be completed again
  EXPECT_FALSE(UIManager1::statics(engine()).isGameStart);
}

TEST_F(LevelEnd, ReplayReloadsTheLevelBehindTheFadeAndMenuReturnsToTheStartAtFullSpeed) {
  ui->OnPause();
  run().score = 90;
  ui->OnReplay();
  EXPECT_FALSE(ui->pausePanel->activeSelf());
  EXPECT_TRUE(ui->fadepanel->object().activeInHierarchy());
  EXPECT_DOUBLE_EQ(engine().time().timeScale(), 1.0);
  EXPECT_EQ(run().score, 0);
  const int loads = logCount("scene loaded: Level1");
  frames(3);
  EXPECT_EQ(logCount("scene loaded: Level1"), loads + 1);
  EXPECT_TRUE(ui->fadepanel->object().activeInHierarchy()) << "the fade holds half a second";
  seconds(0.55);
  EXPECT_FALSE(ui->fadepanel->object().activeSelf());
  EXPECT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  EXPECT_FALSE(ui->mainPanel->activeSelf());
  EXPECT_TRUE(UIManager1::statics(engine()).isGameStart);

  ui->OnPause();
  ui->OnMenu();
  frames(1);
  EXPECT_EQ(game->scenes().currentName(), "StartScene");
  EXPECT_DOUBLE_EQ(engine().time().timeScale(), 1.0);
}

TEST_F(LevelEnd, AReplayWhoseSceneCannotLoadSaysSoAndReturnsToTheMenu) {
  ui->OnGameOver();
  seconds(3.1);
  UIManager1::statics(engine()).currentLevelName = "Level99";  // in no build list
  ui->OnReplay();
  frames(3);
  EXPECT_TRUE(engine().log().contains("replay: Level99 could not be loaded; back to the menu"));
  EXPECT_EQ(game->scenes().currentName(), "StartScene");
}

// A ride keeper that says a recorded ride is being watched.
class WatchedRide : public RideEvents {
 public:
  void won(WinBank) override {}  // nothing of a watched ride is banked
  void lost() override {}
  void repositioned() override {}
  bool watching() const override { return true; }
  bool canWatchAgain() const override { return true; }
  void watchAgain() override {}
  void stopWatching() override {}
  void setWatchSpeed(int) override {}
  int watchSpeed() const override { return 1; }
};

TEST_F(LevelEnd, NoAdvertShowsWhileARecordedRideIsWatched) {
  engine().addService<RideEvents>(std::make_shared<WatchedRide>());
  const int videos = logCount("advert: video shown");
  const int shown = interstitials();
  for (int loss = 0; loss < 2; ++loss) {  // the second loss is the one with an interstitial
    ui->OnGameOver();
    seconds(3.1);
    EXPECT_FALSE(ui->gameOverPanel->activeInHierarchy()) << "a watched loss shows no loss page";
    ui->OnReplay();
    seconds(1);
  }
  ui->OnGameComplete();
  seconds(7.1);
  ASSERT_TRUE(ui->levelCompletePanel->activeInHierarchy());
  EXPECT_EQ(interstitials(), shown);
  EXPECT_EQ(logCount("advert: video shown"), videos);
  EXPECT_GE(logCount("advert: none while a ride is watched"), 1) << "the win page asked for none";
}

// The run's time is the game time ridden: the pause adds nothing to it, nor does the loss
// under way; it stops at the finish. The win banks it with the score as the level's
// bests, which a slower, lower win leaves alone; the win page shows the time and says
// which best is new, and the grid cell shows both bests.
TEST_F(LevelEnd, TheRunTimeAndTheLevelsBestsOnTheWinPageAndInTheGrid) {
  auto text = [&](const std::string& path) {
    return engine().findByPath("MainParent/" + path)->getComponent<TextLabel>()->text;
  };
  auto shown = [&](const std::string& path) {
    return engine().findByPath("MainParent/LevelCompletePanel/" + path)->activeSelf();
  };
  const std::string cell = "MainPanel/LevelPanel/Offset/LevelScrollView/Grid/";
  const double atStart = ui->runClock().seconds();  // since the play gate opened
  EXPECT_LT(atStart, 0.2);
  seconds(2);
  const double ridden = ui->runClock().seconds();
  EXPECT_NEAR(ridden - atStart, 2.0, 0.05);
  ui->OnPause();
  seconds(3);
  ui->OnContinue();
  EXPECT_NEAR(ui->runClock().seconds(), ridden, 0.01) << "paused time is not ridden";
  seconds(1);
  EXPECT_EQ(text("InGamePanel/RunTimeBox/RunTime"), runTimeText(ui->runClock().milliseconds()));

  run().score = 1200;
  ui->OnGameComplete();
  frames(1);
  const int best = ui->runClock().milliseconds();
  EXPECT_NEAR(best, 1000 * (atStart + 3), 50);
  EXPECT_EQ(prefs().getInt("BestTime1"), best);
  EXPECT_EQ(prefs().getInt("BestScore1"), 1200);
  seconds(2);
  EXPECT_EQ(ui->runClock().milliseconds(), best) << "the clock stops at the finish";
  seconds(5.2);
  ASSERT_TRUE(ui->levelCompletePanel->activeInHierarchy());
  EXPECT_EQ(text("LevelCompletePanel/WinTime"), runTimeText(best));
  EXPECT_TRUE(shown("NewBestTime"));
  EXPECT_TRUE(shown("NewBestScore"));

  // Slower and lower: both bests stay, and the page calls neither new.
  ui->OnReplay();
  seconds(1);
  ASSERT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  EXPECT_LT(ui->runClock().seconds(), 0.6) << "the clock starts again with the replay";
  seconds(4);
  ui->OnGameOver();  // a loss under way adds nothing to the run's time
  const double beforeLoss = ui->runClock().seconds();
  seconds(3.1);
  EXPECT_NEAR(ui->runClock().seconds(), beforeLoss, 1e-9);
  ui->OnRepos();  // no checkpoint passed: the level again
  seconds(1);
  seconds(4);
  run().score = 600;
  ui->OnGameComplete();
  seconds(7.2);
  ASSERT_TRUE(ui->levelCompletePanel->activeInHierarchy());
  const int slower = ui->runClock().milliseconds();
  EXPECT_GT(slower, best);
  EXPECT_EQ(text("LevelCompletePanel/WinTime"), runTimeText(slower));
  EXPECT_FALSE(shown("NewBestTime"));
  EXPECT_FALSE(shown("NewBestScore"));
  EXPECT_EQ(prefs().getInt("BestTime1"), best);
  EXPECT_EQ(prefs().getInt("BestScore1"), 1200);

  ui->OnMenu();
  frames(3);
  EXPECT_EQ(text(cell + "Level1/BestTime"), runTimeText(best));
  EXPECT_EQ(text(cell + "Level1/BestScore"), "1200");
  EXPECT_EQ(text(cell + "Level2/BestTime"), "");
  EXPECT_EQ(text(cell + "Level2/BestScore"), "");
}

// A key or a tap brings the end pages at once; the win is banked at the finish all the same.
TEST_F(LevelEnd, AKeyOrATapBringsTheEndPagesSooner) {
  auto* input = engine().service<InputService>();
  ui->OnGameOver();
  frames(3);
  ASSERT_FALSE(ui->gameOverPanel->activeInHierarchy());
  input->fingerDown(5, {900, 500});
  frames(1);
  input->fingerUp(5);
  EXPECT_TRUE(ui->gameOverPanel->activeInHierarchy());
  frames(2);

  ui->OnReplay();
  seconds(1);
  run().score = 700;
  ui->OnGameComplete();
  frames(2);
  EXPECT_EQ(prefs().getInt("score"), 700) << "banked at the finish";
  ASSERT_FALSE(ui->levelCompletePanel->activeInHierarchy());
  input->keyPress(keys::kSpace);
  input->keyRelease(keys::kSpace);
  frames(1);
  EXPECT_TRUE(ui->levelCompletePanel->activeInHierarchy());
  EXPECT_EQ(prefs().getInt("score"), 700) << "banked once";
}

}  // namespace
}  // namespace stuntline
