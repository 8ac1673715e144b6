// The menu controller with the real interface template: the grid-arrow rule at its
// boundaries, the Escape pause/resume guard, the grid against the build list, a level
// whose scene cannot be loaded, the run the controller shows and hands on to the next,
// the pages' layouts, and the world ranks the grid's cells show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "Game.hpp"
#include "bike/BikeStatics.hpp"
#include "core/Service.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/scene/LinkSettings.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/Scrollbar.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Widget.hpp"
#include "run/LevelRun.hpp"
#include "ui/LevelEditor.hpp"
#include "ui/StartUp.hpp"
#include "ui/UIManager1.hpp"
#include "ui/WorldRecords.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir);
    GameOptions o;
    o.headless = true;
    o.prefs = dir / "prefs.db";
    o.logToStderr = false;
    prepare(o);
    game = std::make_unique<Game>(o);
    game->boot();
    frames(3);
    ui = UIManager1::statics(game->engine()).instance;
    ASSERT_TRUE(ui);
  }
  void TearDown() override {
    game.reset();
    fs::remove_all(dir);
  }
  virtual void prepare(GameOptions&) {}
  void frames(int n) {
    for (int k = 0; k < n; ++k) game->runFrame();
  }
  // A fresh start scene over the given build list with the given stored progress.
  void enterMenu(std::vector<std::string> buildList, int levelCompleted) {
    game->scenes().setBuildList(std::move(buildList));
    game->engine().preferences().setInt("LevelCompleted", levelCompleted);
    game->engine().preferences().setString("Controls", "UI");
    game->scenes().loadNow("StartScene");
    frames(3);
    ui = UIManager1::statics(game->engine()).instance;
  }
  void click(const Handle<SceneObject>& object) {
    game->engine().service<InterfaceService>()->queueClick(*object->getComponent<Control>());
    frames(1);
  }
  void seconds(double s) { frames(static_cast<int>(s * 54) + 1); }
  void pressEscape() {
    auto* input = game->engine().service<InputService>();
    input->keyPress(keys::kEscape);
    frames(1);
    input->keyRelease(keys::kEscape);
    frames(1);
  }
  fs::path dir = fs::temp_directory_path() / ("stuntline-menu-" + std::to_string(::getpid()));
  std::unique_ptr<Game> game;
  Handle<UIManager1> ui;
};

TEST_F(Menu, TheRunOutlivesItsControllerAndTheNextOneShowsIt) {
  LevelRun& run = LevelRun::of(game->engine());
  ASSERT_TRUE(run.shown());
  ASSERT_TRUE(ui->Temp);
  EXPECT_FLOAT_EQ(run.lean(), ui->Temp->value()) << "the tuning slider gives the run its lean";

  // The statics by their old names are the run's own.
  UIManager1::statics(game->engine()).currentLevel = 4;
  UIManager1::statics(game->engine()).currentLevelName = "Level4";
  run.isGameStart = true;
  EXPECT_EQ(run.currentLevel, 4);
  EXPECT_TRUE(UIManager1::statics(game->engine()).isGameStart);
  run.isRepositionedBike = true;
  run.complete = run.lossUnderWay = true;

  // A played ride's lean shows on the slider, held to the slider's range.
  run.setLean(ui->Temp->maxValue + 5);
  frames(1);
  EXPECT_FLOAT_EQ(run.lean(), ui->Temp->maxValue);
  EXPECT_FLOAT_EQ(ui->Temp->value(), ui->Temp->maxValue);

  // The next visit to the start scene makes a new controller: the run goes on under it,
  // cleared of the last run's state, and its requests reach the new one only.
  const Handle<UIManager1> first = ui;
  game->scenes().loadNow("StartScene");
  frames(3);
  ui = UIManager1::statics(game->engine()).instance;
  ASSERT_TRUE(ui);
  EXPECT_FALSE(first.tryGet()) << "the old controller is gone";
  EXPECT_TRUE(run.shown()) << "the old controller's going leaves the new one attached";
  EXPECT_FALSE(run.isGameStart);
  EXPECT_FALSE(run.isRepositionedBike);
  EXPECT_FALSE(run.complete);
  EXPECT_FALSE(run.lossUnderWay);
  EXPECT_EQ(run.currentLevel, 4);
  EXPECT_EQ(run.currentLevelName, "Level4");
  EXPECT_FLOAT_EQ(run.lean(), ui->Temp->value()) << "the new slider's tuning";
  ASSERT_TRUE(ui->fadepanel);
  EXPECT_TRUE(run.coverWatching(true));
  EXPECT_TRUE(ui->fadepanel->object().activeSelf());
  EXPECT_TRUE(run.coverWatching(false));
}

TEST_F(Menu, GridArrowsFollowTheScrollbarAtTheirBoundaries) {
  struct Case {
    float value;
    bool left, right;
  };
  const Case cases[] = {{0.0f, false, true}, {0.0999f, false, true}, {0.1f, true, true},
                        {0.7f, true, true},  {0.7001f, true, false}, {1.0f, true, false}};
  // Twenty levels fill three chapter pages of eight, the last one in part, so the grid scrolls.
  std::vector<std::string> twenty{"StartScene", "Main"};
  for (int n = 1; n <= 20; ++n) twenty.push_back("Level" + std::to_string(n));
  enterMenu(twenty, 0);
  ui->levelPanel->setActive(true);
  ASSERT_TRUE(ui->levelScrollView->object().activeSelf());
  for (const auto& c : cases) {
    ui->levelScrollView->setValue(c.value);
    frames(1);
    EXPECT_EQ(ui->leftArrow->activeSelf(), c.left) << c.value;
    EXPECT_EQ(ui->rightArrow->activeSelf(), c.right) << c.value;
  }
  // An arrow turns one whole page: three pages lie half the scroll range apart.
  struct Press {
    float from;
    bool right;
    float to;
  };
  const Press presses[] = {{0.0f, true, 0.5f},  {0.5f, true, 1.0f}, {1.0f, false, 0.5f},
                           {0.5f, false, 0.0f}, {0.3f, true, 0.5f}, {0.3f, false, 0.0f}};
  for (const auto& p : presses) {
    ui->levelScrollView->setValue(p.from);
    frames(1);
    click(p.right ? ui->rightArrow : ui->leftArrow);
    EXPECT_FLOAT_EQ(ui->levelScrollView->value(), p.to) << p.from << (p.right ? " right" : " left");
  }
}

// The rectangle of a widget on the screen as laid out now.
ScreenRect rectOf(const Handle<SceneObject>& o) { return o->getComponent<Widget>()->screenRect(); }

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.min.x >= outer.min.x - 1e-3f && inner.max.x <= outer.max.x + 1e-3f &&
         inner.min.y >= outer.min.y - 1e-3f && inner.max.y <= outer.max.y + 1e-3f;
}

bool apart(const ScreenRect& a, const ScreenRect& b) {
  return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
}

TEST_F(Menu, GridNumbersRunAlongTheRowsAndEachArrowPressTurnsOnePage) {
  ASSERT_EQ(ui->Levels.size(), 48u);
  ui->OnPlay();
  frames(60);
  const auto& levels = ui->Levels;
  const ScreenRect view = rectOf(ui->levelgrid->parent()->handle());
  const float page = view.size().x;
  // A chapter of eight buttons a page: 1 to 4 along the top row, 5 to 8 under them.
  for (std::size_t k = 0; k < 8; ++k) {
    const ScreenRect r = rectOf(levels[k]);
    EXPECT_TRUE(inside(r, view)) << "Level" << k + 1 << " is cut by the viewport";
    EXPECT_TRUE(apart(r, rectOf(ui->leftArrow)) && apart(r, rectOf(ui->rightArrow)))
        << "Level" << k + 1 << " lies under an arrow";
    const ScreenRect first = rectOf(levels[k < 4 ? 0 : 4]);
    EXPECT_FLOAT_EQ(r.center().y, first.center().y) << "Level" << k + 1;
    if (k % 4 > 0) {
      EXPECT_GT(r.min.x, rectOf(levels[k - 1]).max.x) << "Level" << k + 1;
    }
  }
  EXPECT_FLOAT_EQ(rectOf(levels[4]).center().x, rectOf(levels[0]).center().x);
  EXPECT_LT(rectOf(levels[4]).center().y, rectOf(levels[0]).center().y) << "Level5 starts the second row";
  // The chapter's card (its name and picture) stands on its page left of its levels.
  const auto card =
      game->engine().findByPath("MainParent/MainPanel/LevelPanel/Offset/LevelScrollView/Grid/Chapter1");
  ASSERT_TRUE(card);
  for (const char* part : {"Picture", "Name", "Range"}) {
    const ScreenRect r = rectOf(card->findChild(part));
    EXPECT_TRUE(inside(r, view)) << part;
    for (std::size_t k = 0; k < 8; ++k)
      EXPECT_LT(r.max.x, rectOf(levels[k]).min.x) << part << " and Level" << k + 1;
  }
  // Each press brings the next page exactly where the first one stood.
  const ScreenRect start = rectOf(levels[0]);
  for (std::size_t p = 1; p < 6; ++p) {
    click(ui->rightArrow);
    frames(1);
    const ScreenRect now = rectOf(levels[8 * p]);
    EXPECT_NEAR(now.min.x, start.min.x, 1e-2f) << "page " << p + 1;
    EXPECT_NEAR(rectOf(levels[0]).min.x, start.min.x - static_cast<float>(p) * page, 1e-2f)
        << "page " << p + 1;
  }
  EXPECT_FLOAT_EQ(ui->levelScrollView->value(), 1.0f);
  EXPECT_FALSE(ui->rightArrow->activeSelf());
  ui->levelScrollView->setValue(2);  // past the end: no further
  frames(1);
  EXPECT_NEAR(rectOf(levels[40]).min.x, start.min.x, 1e-2f);
}

TEST_F(Menu, ALockedLevelShowsItsNumberUnderTheLock) {
  ui->OnPlay();
  // PLAY's advert card covers the whole screen, the grid too: it goes first.
  if (const auto close = game->engine().findByPath("AdvertCard/AdvertClose")) click(close);
  frames(60);
  const Handle<SceneObject> level4 = ui->Levels[3];
  ASSERT_TRUE(level4->child(1)->activeSelf()) << "Level4 is locked on a fresh install";
  const ScreenRect number = rectOf(level4->child(0));
  const auto& items = game->engine().service<InterfaceService>()->drawList().items;
  const auto text = std::find_if(items.begin(), items.end(), [&](const DrawItem& i) {
    return i.kind == DrawItem::Kind::Text && i.text == "4" && i.min == number.min;
  });
  ASSERT_NE(text, items.end()) << "the number is drawn";
  // Whatever is drawn over the number lets it show through.
  for (auto over = std::next(text); over != items.end(); ++over) {
    const bool covers = over->min.x <= text->min.x + 1 && over->max.x >= text->max.x - 1 &&
                        over->min.y <= text->min.y + 1 && over->max.y >= text->max.y - 1;
    if (covers) {
      EXPECT_LT(over->color.a, 0.8f) << "an item covers the number of a locked level";
    }
  }
}

TEST_F(Menu, HeadsUpScoreFollowsTheRunEveryFrame) {
  // Only the shared score is written and no interface method is called, so the label has to pick
  // it up within a frame.
  game->engine().state<BikeStatics>().score = 250;
  frames(1);
  EXPECT_EQ(ui->scoreDisplay->text, "250");
}

// Pieces of a page that stand side by side: none may cover another, or a label runs under
// an icon or a button (paths below the page).
void expectSideBySide(SceneObject& page, const std::vector<std::string>& pieces) {
  page.setActive(true);
  std::vector<std::pair<std::string, ScreenRect>> rects;
  for (const auto& path : pieces) {
    const Handle<SceneObject> o = page.findChild(path);
    ASSERT_TRUE(o) << path;
    rects.emplace_back(path, o->getComponent<Widget>()->screenRect());
  }
  for (std::size_t i = 0; i < rects.size(); ++i)
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const ScreenRect &a = rects[i].second, &b = rects[j].second;
      const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
      EXPECT_TRUE(apart) << rects[i].first << " covers " << rects[j].first;
    }
}

TEST_F(Menu, TheHeadsUpRowAndTheControlChoiceKeepTheirPiecesApart) {
  expectSideBySide(*ui->inGamePlayPanel, {"ScoreBox", "CoinIcon", "CollectedCoins", "Pause", "TrackSlider0"});
  // A ride watched again hides the riding buttons and pause and shows its own, beside the
  // run clock, the score and the coins that stay up.
  expectSideBySide(*ui->inGamePlayPanel,
                   {"ScoreBox", "CoinIcon", "CollectedCoins", "RunTimeBox", "TrackSlider0",
                    "WatchControls/WatchBack", "WatchControls/WatchFast"});
  std::vector<std::string> choice = {"ControlTitle", "UIControlsSelection", "TiltControlsSelection",
                                     "ControlBack"};
  for (const char* key : {"KeyUp", "KeyDown", "KeyEscape", "KeyLeft", "KeyRight"}) {
    choice.push_back(std::string("KeyHelp/") + key + "/Cap");
    choice.push_back(std::string("KeyHelp/") + key + "/Caption");
  }
  expectSideBySide(*ui->SelectControlPannel, choice);
}

// The win page: the stars, the run's score and time with their new-best lines, the bonus
// column and the buttons, all shown at once after a first win.
TEST_F(Menu, TheWinPageKeepsItsPiecesApart) {
  std::vector<std::string> pieces = {"StarSlot1",      "StarSlot2",
                                     "StarSlot3",      "WinScoreCaption",
                                     "WinScore",       "NewBestScore",
                                     "WinTimeCaption", "WinTime",
                                     "NewBestTime",    "NextLevel",
                                     "Restart",        "WatchAgain",
                                     "WinMenu",        "WinBonuses/BonusCaption",
                                     "Records",        "WinRecord"};
  for (int k = 1; k <= 4; ++k) pieces.push_back("WinBonuses/BonusLine" + std::to_string(k));
  expectSideBySide(*ui->levelCompletePanel, pieces);
}

// The world-record board page: its title, the two boards' buttons, the player's line, both
// columns of rows, the status line and the buttons, none over another and all on its card.
TEST_F(Menu, TheRecordBoardKeepsItsPiecesApartOnItsCard) {
  const Handle<SceneObject> board = game->engine().findByPath("MainParent/RecordBoardPanel");
  ASSERT_TRUE(board);
  std::vector<std::string> pieces = {"Title",  "ByScore",    "ByTime",   "You",
                                     "Status", "RaceRecord", "BoardBack"};
  for (int k = 0; k < 26; ++k) pieces.push_back("Row" + std::to_string(k));
  expectSideBySide(*board, pieces);
  const ScreenRect card = board->findChild("Card")->getComponent<Widget>()->screenRect();
  for (const auto& path : pieces) {
    const ScreenRect r = board->findChild(path)->getComponent<Widget>()->screenRect();
    EXPECT_TRUE(r.min.x >= card.min.x && r.max.x <= card.max.x && r.min.y >= card.min.y &&
                r.max.y <= card.max.y)
        << path << " lies off the card";
  }
}

// A level's cell: its number, best time, best score, world rank and stars one under
// another, none over another, all inside the cell, and the world rank clear of the
// padlock a locked level hangs in the corner (the lock's veil covers the whole cell).
TEST_F(Menu, EachGridCellKeepsItsWorldRankInsideAndClearOfItsOtherPieces) {
  ui->OnPlay();
  frames(60);
  const std::vector<std::string> pieces = {"Number",     "BestTime",   "BestScore", "WorldRank",
                                           "LevelStar1", "LevelStar2", "LevelStar3"};
  for (std::size_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(ui->Levels[k]->name());
    SceneObject& level = *ui->Levels[k];
    const auto editor = level.getComponent<LevelEditor>();
    ASSERT_TRUE(editor && editor->worldRank);
    EXPECT_TRUE(editor->worldRank->object().parent() == &level);
    expectSideBySide(level, pieces);
    const ScreenRect cell = rectOf(level.handle());
    for (const auto& piece : pieces) EXPECT_TRUE(inside(rectOf(level.findChild(piece)), cell)) << piece;
    const ScreenRect rank = rectOf(level.findChild("WorldRank"));
    for (const char* padlock : {"Lock/Shackle", "Lock/LockBody"})
      EXPECT_TRUE(apart(rank, rectOf(level.findChild(padlock)))) << padlock;
  }
}

// What the grid asks of the world records and shows: a fake keeper says which levels have
// a line. The grid asks for the levels of the page in view, fills their cells as the
// keeper answers, and clears a cell the keeper has nothing for (offline, say).
class FakeRecords final : public Service, public WorldRecords {
 public:
  std::map<std::string, std::string> lines;
  std::vector<std::vector<std::string>> asked;
  void askGridStandings(const std::vector<std::string>& levels) override { asked.push_back(levels); }
  std::string gridLine(const std::string& level) const override {
    const auto it = lines.find(level);
    return it == lines.end() ? std::string() : it->second;
  }
  void showBoard(const std::string&, RecordBoardKind) override {}
  RecordBoardView boardView() const override { return {}; }
  std::string winLine(const std::string&) const override { return {}; }
  bool raceRecord(std::string*) override { return false; }
  std::string ghostName(const std::string&) const override { return {}; }
};

TEST_F(Menu, TheGridAsksForThePageInViewAndShowsEachCellsWorldRank) {
  auto& records = game->engine().addService(std::make_shared<FakeRecords>());
  records.lines = {{"Level1", "#3 \u00b7 2241"}, {"Level10", "#1 \u00b7 900"}};
  const auto rankOf = [&](int n) {
    return ui->Levels[n - 1]->findChild("WorldRank")->getComponent<TextLabel>()->text;
  };
  const auto levelsFrom = [](int first) {
    std::vector<std::string> names;
    for (int n = first; n < first + 8; ++n) names.push_back("Level" + std::to_string(n));
    return names;
  };
  frames(10);
  EXPECT_TRUE(records.asked.empty()) << "nothing is asked while the grid is not shown";
  ui->OnPlay();
  frames(60);
  ASSERT_FALSE(records.asked.empty());
  EXPECT_EQ(records.asked.back(), levelsFrom(1));
  EXPECT_EQ(rankOf(1), "#3 \u00b7 2241");
  EXPECT_EQ(rankOf(2), "");
  EXPECT_EQ(rankOf(10), "") << "a cell off the page is filled when it comes into view";
  click(ui->rightArrow);
  frames(60);
  EXPECT_EQ(records.asked.back(), levelsFrom(9));
  EXPECT_EQ(rankOf(10), "#1 \u00b7 900");
  records.lines.erase("Level1");  // the keeper has nothing for it now
  click(ui->leftArrow);
  frames(60);
  EXPECT_EQ(records.asked.back(), levelsFrom(1));
  EXPECT_EQ(rankOf(1), "");
  // Back on the home page the grid asks for nothing.
  ui->OnBack();
  frames(1);
  const std::size_t asks = records.asked.size();
  frames(10);
  EXPECT_EQ(records.asked.size(), asks);
}

TEST_F(Menu, TheAboutPageShowsTheVersionAndKeepsItsLinesApart) {
  const Handle<ShowInfo> info = ui->object().getComponent<ShowInfo>();
  ASSERT_TRUE(info && info->aboutPage && info->versionLabel);
  EXPECT_EQ(info->versionLabel->text, "Version " STUNTLINE_TEST_VERSION);
  click(info->infoButton);
  EXPECT_TRUE(info->aboutPage->activeInHierarchy());
  EXPECT_FALSE(ui->home->activeSelf());
  std::vector<std::string> lines = {"AboutTitle", "AboutVersion", "ControlsHeading", "LibrariesHeading",
                                    "AboutBack"};
  for (const auto& child : info->aboutPage->children())
    for (const char* prefix : {"ControlKey", "ControlWhat", "Library", "Licence"})
      if (child->name().starts_with(prefix)) lines.push_back(child->name());
  EXPECT_EQ(lines.size(), 5u + 2 * 13 + 2 * 14);
  expectSideBySide(*info->aboutPage, lines);
  click(info->aboutPage->findChild("AboutBack"));
  EXPECT_FALSE(info->aboutPage->activeSelf());
  EXPECT_TRUE(ui->home->activeInHierarchy());
}

TEST_F(Menu, RateUsTellsThePlayerWhenThereIsNoPageOrNoBrowser) {
  ASSERT_TRUE(ui->rateUsMessage);
  auto* links = game->engine().service<LinkSettings>();
  ASSERT_TRUE(links);
  const Handle<SceneObject> rateUs = ui->home->findChild("RateUs");
  EXPECT_EQ(ui->rateUsMessage->text, "");
  click(rateUs);  // a headless run has no browser
  EXPECT_EQ(ui->rateUsMessage->text, "Could not open a browser: " + links->rateUs);
  links->rateUs.clear();  // as when content/links.json is missing or broken
  click(rateUs);
  EXPECT_EQ(ui->rateUsMessage->text, "No store page is set for this game");
  EXPECT_TRUE(game->engine().log().contains("rate us: no store address is set (content/links.json)"));
}

TEST_F(Menu, EscapePausesAndResumesOnlyOnceArmed) {
  game->scenes().loadNow("Main");  // out of the menu scene, where Escape would quit
  ui->mainPanel->setActive(false);
  ui->inGamePlayPanel->setActive(true);
  pressEscape();
  EXPECT_TRUE(ui->pausePanel->activeInHierarchy());
  EXPECT_DOUBLE_EQ(game->engine().time().timeScale(), 1e-06);
  EXPECT_TRUE(game->engine().log().contains("OnPause Escape"));
  // The pause's interstitial shows; the video asked for right after it is held back, as
  // adverts are paced, and takes the not-ready path.
  EXPECT_TRUE(game->engine().log().contains("advert: interstitial shown"));
  EXPECT_FALSE(game->engine().log().contains("advert: video shown"));
  EXPECT_TRUE(
      game->engine().log().contains("Interstitial ad not ready at the moment! Please try again later!"));
  // The card goes first (an Escape while it is up would close it).
  click(game->engine().findByPath("AdvertCard/AdvertClose"));
  pressEscape();  // too soon: the resume is not armed yet
  EXPECT_TRUE(ui->pausePanel->activeInHierarchy());
  frames(60);  // about a second of real frames at 54 per second
  pressEscape();
  EXPECT_FALSE(ui->pausePanel->activeInHierarchy());
  EXPECT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  EXPECT_DOUBLE_EQ(game->engine().time().timeScale(), 1.0);
  EXPECT_FALSE(game->engine().quitRequested());
}

TEST_F(Menu, FindsTheInterstitialByItsTagAndKnowsTheWinPageButtons) {
  const auto tagged = game->engine().findByTag("interstitial");
  ASSERT_TRUE(tagged);
  ASSERT_TRUE(ui->AdsManager);
  EXPECT_TRUE(tagged.refersTo(&ui->AdsManager->object()));
  ASSERT_TRUE(ui->lobbyMenuBtn);
  EXPECT_EQ(ui->lobbyMenuBtn->name(), "RaceMenu");
}

TEST_F(Menu, GridShowsTheLevelsOfTheBuildListAndScrollsNoFurtherThanThem) {
  ASSERT_EQ(ui->Levels.size(), 48u);
  for (std::size_t k = 0; k < ui->Levels.size(); ++k) EXPECT_TRUE(ui->Levels[k]->activeSelf()) << k;
  ui->OnPlay();
  frames(60);
  EXPECT_TRUE(ui->levelScrollView->object().activeSelf()) << "48 levels do not fit: a scrollbar";
  // Six chapter pages of eight, each as wide as the view: the far end moves the grid by five.
  const float start = ui->Levels[0]->transform().position().x;
  const float page = ui->Levels[8]->transform().position().x - start;
  ui->levelScrollView->setValue(1);
  frames(1);
  EXPECT_NEAR(start - ui->Levels[0]->transform().position().x, 5 * page, 1e-2f * page);
  ui->levelScrollView->setValue(2);  // past the end: no further
  frames(1);
  EXPECT_NEAR(start - ui->Levels[0]->transform().position().x, 5 * page, 1e-2f * page);
}

// The game over a generated-content folder that lacks the scene of Level4.
class MenuWithoutLevel4 : public Menu {
 protected:
  void prepare(GameOptions& o) override {
    const fs::path generated = dir / "generated";
    fs::create_directories(generated / "scenes");
    for (const char* level : {"Level1", "Level2", "Level3"})
      fs::copy_file(fs::path(STUNTLINE_TEST_GENERATED_DIR) / "scenes" / (std::string(level) + ".json"),
                    generated / "scenes" / (std::string(level) + ".json"));
    fs::copy(fs::path(STUNTLINE_TEST_GENERATED_DIR) / "sounds", generated / "sounds",
             fs::copy_options::recursive);
    o.generated = generated;
  }
};

TEST_F(MenuWithoutLevel4, ALevelWhoseSceneCannotLoadSaysSoAndTheGridReturns) {
  const auto all = game->scenes().buildList();
  const std::vector<std::string> shipped(all.begin(), all.begin() + 5);  // the start scenes and Level1..3
  auto withLevel4 = shipped;
  withLevel4.push_back("Level4");  // no scene file of that name
  struct Case {
    const char* what;
    bool inBuildListAtTheClick;
  };
  for (const Case c : {Case{"listed, but no scene file", true}, Case{"not in the build list", false}}) {
    SCOPED_TRACE(c.what);
    enterMenu(withLevel4, 3);
    ASSERT_TRUE(ui->Levels[3]->activeSelf());
    if (!c.inBuildListAtTheClick) game->scenes().setBuildList(shipped);
    ui->OnPlay();
    frames(60);
    click(ui->Levels[3]);
    seconds(0.3);
    EXPECT_TRUE(ui->loadingpanel->activeInHierarchy());
    EXPECT_EQ(ui->loadingMessage->text, "Level 4 could not be loaded");
    EXPECT_FALSE(ui->inGamePlayPanel->activeSelf());
    seconds(2.5);
    EXPECT_FALSE(ui->loadingpanel->activeSelf());
    EXPECT_TRUE(ui->levelPanel->activeInHierarchy());
    EXPECT_FALSE(ui->inGamePlayPanel->activeSelf());
    EXPECT_FALSE(UIManager1::statics(game->engine()).isGameStart);
    EXPECT_EQ(game->scenes().currentName(), "StartScene");
    EXPECT_EQ(ui->coins->text, "Coins:0");
    EXPECT_TRUE(game->engine().log().contains("level load: Level4 could not be loaded"));
  }
}

}  // namespace
}  // namespace stuntline
