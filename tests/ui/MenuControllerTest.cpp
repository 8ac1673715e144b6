// The menu controller with the real interface template: the grid-arrow rule at its
// boundaries and the Escape pause/resume guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Game.hpp"
#include "bike/BikeStatics.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/ui/Scrollbar.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/UIManager1.hpp"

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
    game = std::make_unique<Game>(o);
    game->boot();
    frames(3);
    ui = UIManager1::instance;
    ASSERT_TRUE(ui);
  }
  void TearDown() override {
    game.reset();
    fs::remove_all(dir);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) game->runFrame();
  }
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

TEST_F(Menu, GridArrowsFollowTheScrollbarAtTheirBoundaries) {
  struct Case {
    float value;
    bool left, right;
  };
  const Case cases[] = {{0.0f, false, true}, {0.0999f, false, true}, {0.1f, true, true},
                        {0.7f, true, true},  {0.7001f, true, false}, {1.0f, true, false}};
  ui->levelPanel->setActive(true);
  for (const auto& c : cases) {
    ui->levelScrollView->setValue(c.value);
    frames(1);
    EXPECT_EQ(ui->leftArrow->activeSelf(), c.left) << c.value;
    EXPECT_EQ(ui->rightArrow->activeSelf(), c.right) << c.value;
  }
}

TEST_F(Menu, HeadsUpScoreFollowsTheRunEveryFrame) {
  BikeStatics::of(game->engine()).score = 250;
  frames(1);
  EXPECT_EQ(ui->scoreDisplay->text, "250");
}

TEST_F(Menu, EscapePausesAndResumesOnlyOnceArmed) {
  game->scenes().loadNow("Main");  // out of the menu scene, where Escape would quit
  ui->mainPanel->setActive(false);
  ui->inGamePlayPanel->setActive(true);
  pressEscape();
  EXPECT_TRUE(ui->pausePanel->activeInHierarchy());
  EXPECT_DOUBLE_EQ(game->engine().time().timeScale(), 1e-06);
  EXPECT_TRUE(game->engine().log().contains("OnPause Escape"));
  EXPECT_TRUE(game->engine().log().contains("advert: video shown"));
  EXPECT_TRUE(game->engine().log().contains("advert: interstitial shown"));
  pressEscape();  // too soon: the resume is not armed yet
  EXPECT_TRUE(ui->pausePanel->activeInHierarchy());
  frames(60);  // about a second of real frames at 54 per second
  pressEscape();
  EXPECT_FALSE(ui->pausePanel->activeInHierarchy());
  EXPECT_TRUE(ui->inGamePlayPanel->activeInHierarchy());
  EXPECT_DOUBLE_EQ(game->engine().time().timeScale(), 1.0);
  EXPECT_FALSE(game->engine().quitRequested());
}

}  // namespace
}  // namespace stuntline
