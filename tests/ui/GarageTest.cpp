// The garage with the real interface template: the page a fresh install opens on, buying
// and choosing a bike (enough coins, too few: the garage stays and says so, already
// owned: the card says so), arrows ignored during a slide, and the chosen bike dressing
// the bike of the next level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Game.hpp"
#include "bike/BikeController.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/GarageColors.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Every test starts its own headless game on a preference file in a private folder, then plays it
// through queued clicks and counted frames. The handle ui belongs to the game started last, so
// start() must run before anything uses it.
class Garage : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override {
    // The game goes first so that it lets go of its preference file before the folder is deleted.
    game.reset();
    fs::remove_all(dir);
  }
  // A game started from the given stored state, on its home page.
  void start(const std::function<void(PreferenceStore&)>& stored = {}) {
    GameOptions o;
    o.headless = true;
    o.prefs = dir / "prefs.db";
    o.logToStderr = false;
    game = std::make_unique<Game>(o);
    // The stored state is written between construction and boot, so the menu already finds it when
    // it first reads the preferences.
    if (stored) stored(game->engine().preferences());
    game->boot();
    frames(3);
    ui = UIManager1::statics(game->engine()).instance;
    ASSERT_TRUE(ui);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) game->runFrame();
  }
  void click(const Handle<SceneObject>& object) {
    ASSERT_TRUE(object);
    // The click is only queued here; the frame that follows delivers it, so its effects can be
    // checked as soon as click() returns.
    game->engine().service<InterfaceService>()->queueClick(*object->getComponent<Control>());
    frames(1);
  }
  void clickNamed(std::string_view name) { click(game->engine().findByName(name)); }
  // Opens the garage and browses right to bike k, letting each slide end.
  void browseTo(int k) {
    click(ui->upgrades);
    for (int n = 0; n < k; ++n) {
      click(ui->bikeRightArrow);
      // An arrow pressed while a slide is running is ignored, so without this wait the loop would
      // stop short of bike k.
      frames(60);
    }
  }
  PreferenceStore& prefs() { return game->engine().preferences(); }
  // An empty handle counts as not shown, and so does an active object under a hidden parent.
  bool shown(const Handle<SceneObject>& o) { return o && o->activeInHierarchy(); }

  // The process id keeps test processes that run at the same time out of each other's preferences.
  fs::path dir = fs::temp_directory_path() / ("stuntline-garage-" + std::to_string(::getpid()));
  std::unique_ptr<Game> game;
  Handle<UIManager1> ui;
};

TEST_F(Garage, AFreshInstallOpensOnTheFirstBikeSelected) {
  start();
  click(ui->upgrades);
  frames(1);
  EXPECT_TRUE(shown(ui->bikeSelectionPanel));
  EXPECT_FALSE(shown(ui->homePanel));
  EXPECT_EQ(ui->bikeCounter, 0);
  EXPECT_EQ(ui->selectText->text, "Selected");
  EXPECT_EQ(ui->selectText->color, garage::kOpenedBlue);
  EXPECT_FALSE(shown(ui->bikeLeftArrow));
  EXPECT_TRUE(shown(ui->bikeRightArrow));
  EXPECT_TRUE(shown(ui->bikeDetails[0]));
  EXPECT_FALSE(shown(ui->bikeDetails[1]));
  EXPECT_TRUE(game->engine().log().contains("advert: video shown"));
  EXPECT_EQ(ui->bikePrices[0]->text, "OWNED") << "the first bike is free and always owned";
  EXPECT_EQ(ui->garageMessage->text, "");
}

TEST_F(Garage, SelectBuysWhatTheCoinsCoverAndSaysWhenTheyDoNot) {
  // Bike 0 is free and has no price, so the price of bike k is CarPrice[k - 1]. In the first row
  // bike 2 costs 1200 and leaves 3000 - 1200 = 1800 coins.
  struct Case {
    const char* what;
    int bike, coins;
    bool ownedBefore;
    int coinsAfter, selectedAfter;
    const char* message;  // the garage's line after the press; empty when it closed
  } cases[] = {
      {"enough coins buy it", 2, 3000, false, 3000 - 1200, 2, ""},
      {"the exact price buys it", 1, 500, false, 0, 1, ""},
      {"one coin short buys nothing", 1, 499, false, 499, 0, "Not enough coins: 499 of 500"},
      {"no coins buy nothing", 3, 0, false, 0, 0, "Not enough coins: 0 of 2500"},
      {"an owned bike costs nothing", 3, 100, true, 100, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous row's coins and purchases are on disk, so each row has to begin with an empty
    // folder.
    fs::remove_all(dir);
    start([&](PreferenceStore& p) {
      p.setInt("coins", c.coins);
      // Ownership is stored under a key for each bike, with the bike's own number as the value.
      if (c.ownedBefore) p.setInt("Bought" + std::to_string(c.bike), c.bike);
    });
    browseTo(c.bike);
    ASSERT_EQ(ui->bikeCounter, c.bike);
    // This is also true for the bike owned beforehand: it means that the press selected the bike,
    // whether or not coins were paid.
    const bool bought = c.selectedAfter == c.bike;
    EXPECT_EQ(ui->bikePrices[c.bike]->text,
              c.ownedBefore ? "OWNED" : std::to_string(ui->CarPrice[c.bike - 1]) + " COINS");
    if (!c.ownedBefore) {
      EXPECT_EQ(ui->selectText->text, std::to_string(ui->CarPrice[c.bike - 1]));
    }
    clickNamed("SelectBike");
    EXPECT_EQ(prefs().getInt("coins"), c.coinsAfter);
    EXPECT_EQ(prefs().getInt("selected"), c.selectedAfter);
    // A refused purchase must leave no key at all, not even one holding zero.
    EXPECT_EQ(prefs().hasKey("Bought" + std::to_string(c.bike)), bought);
    if (bought) {
      EXPECT_EQ(prefs().getInt("Bought" + std::to_string(c.bike)), c.bike);
    }
    EXPECT_EQ(ui->coins->text, "Coins:" + std::to_string(c.coinsAfter));
    EXPECT_EQ(ui->garageMessage->text, c.message);
    if (bought) {
      EXPECT_EQ(ui->selectText->color, garage::kSelectedGreen);
      EXPECT_TRUE(shown(ui->levelPanel));
      EXPECT_FALSE(shown(ui->bikeSelectionPanel));
      EXPECT_FALSE(shown(ui->homePanel));
      frames(60);
      EXPECT_FLOAT_EQ(ui->Bikes[0]->transform().localPosition().x, 0)
          << "the models are back in the base layout";
      // Opened again, the garage's card of the bike now says it is owned.
      clickNamed("LevelsBack");
      frames(60);
      click(ui->upgrades);
      EXPECT_EQ(ui->bikePrices[c.bike]->text, "OWNED");
    } else {
      // Nothing bought is no success: the garage stays on the bike, its price in red.
      EXPECT_EQ(ui->selectText->color, garage::kTooFewCoinsRed);
      EXPECT_EQ(ui->garageMessage->color, garage::kTooFewCoinsRed);
      EXPECT_EQ(ui->selectText->text, std::to_string(ui->CarPrice[c.bike - 1]));
      EXPECT_TRUE(shown(ui->bikeSelectionPanel));
      EXPECT_TRUE(shown(ui->bikeDetails[c.bike]));
      EXPECT_FALSE(shown(ui->levelPanel));
      EXPECT_EQ(ui->bikeCounter, c.bike);
      EXPECT_FLOAT_EQ(ui->Bikes[c.bike]->transform().localPosition().x, 0) << "the bike stays in view";
    }
    // The next row deletes the folder, so the game using it has to be gone by then.
    game.reset();
  }
}

// The garage opens with 600 coins, enough for the 500 of bike 1, but another game takes 500 before
// the press. The purchase must go by the stored total at that moment; going by the 600 read
// earlier would take the balance to 100 - 500 = -400.
TEST_F(Garage, CoinsSpentElsewhereMeanwhileLeaveNoDebt) {
  start([](PreferenceStore& p) { p.setInt("coins", 600); });
  browseTo(1);
  {
    // A second game on the same stored preferences spends most of the coins first.
    GameOptions o;
    o.headless = true;
    o.prefs = dir / "prefs.db";
    o.logToStderr = false;
    Game other(o);
    // The addition returns the new total, 600 - 500 = 100. The second game is never booted, and it
    // closes at the end of this block, before the button is pressed.
    EXPECT_EQ(other.engine().preferences().addInt("coins", -500), 100);
  }
  clickNamed("SelectBike");
  EXPECT_EQ(prefs().getInt("coins"), 100);
  EXPECT_FALSE(prefs().hasKey("Bought1"));
  EXPECT_EQ(prefs().getInt("selected"), 0);
  EXPECT_EQ(ui->coins->text, "Coins:100");
  EXPECT_EQ(ui->selectText->color, garage::kTooFewCoinsRed);
  EXPECT_EQ(ui->garageMessage->text, "Not enough coins: 100 of 500");
  EXPECT_TRUE(shown(ui->bikeSelectionPanel));
}

TEST_F(Garage, AnArrowPressDuringASlideDoesNothing) {
  start();
  click(ui->upgrades);
  click(ui->bikeRightArrow);
  // Each click runs a single frame, so this press arrives when the slide has barely begun.
  click(ui->bikeRightArrow);  // the first slide runs for about a second
  EXPECT_EQ(ui->bikeCounter, 1);
  EXPECT_TRUE(shown(ui->bikeDetails[1]));
  EXPECT_FALSE(shown(ui->bikeDetails[2]));
  frames(60);
  // The whole row of models moves by 1000 for each bike, so model k rests at 1000 * (bikeCounter -
  // k): with bike 1 in view, bike 0 is at 1000 and bike 2 at -1000.
  EXPECT_FLOAT_EQ(ui->Bikes[0]->transform().localPosition().x, 1000);
  EXPECT_FLOAT_EQ(ui->Bikes[1]->transform().localPosition().x, 0) << "bike 1 in view";
  click(ui->bikeRightArrow);
  EXPECT_EQ(ui->bikeCounter, 2) << "once the slide has ended the arrows act again";
}

TEST_F(Garage, BackDuringASlideStillLeavesTheModelsInTheirBaseLayout) {
  start();
  click(ui->upgrades);
  click(ui->bikeRightArrow);
  frames(5);  // the slide to bike 1 is under way
  clickNamed("GarageBack");
  // This is long enough for a slide left running to finish, so one that went on moving the models
  // after Back would show up in the positions.
  frames(60);
  // The base layout has bike 0 in view and the others spaced out to the left, so bike 2 belongs at
  // -2000.
  for (std::size_t k = 0; k < ui->Bikes.size(); ++k)
    EXPECT_FLOAT_EQ(ui->Bikes[k]->transform().localPosition().x, -1000.0f * static_cast<float>(k)) << k;
}

TEST_F(Garage, BackAndReopenShowTheChosenBikeAgain) {
  start();
  browseTo(2);
  clickNamed("GarageBack");
  frames(60);
  EXPECT_TRUE(shown(ui->homePanel));
  // Browsing to bike 2 was not a choice, as Select was never pressed; the garage therefore goes
  // back to the stored selection, bike 0.
  EXPECT_EQ(ui->bikeCounter, 0);
  EXPECT_FLOAT_EQ(ui->Bikes[0]->transform().localPosition().x, 0);
  click(ui->upgrades);
  frames(1);
  EXPECT_TRUE(shown(ui->bikeDetails[0]));
  EXPECT_FALSE(shown(ui->bikeDetails[2]));
  EXPECT_FALSE(shown(ui->bikeLeftArrow));
}

TEST_F(Garage, TheBoughtBikeDressesTheNextLevelsBike) {
  start([](PreferenceStore& p) {
    // The 800 coins cover the price of 500, so the Select press below really buys bike 1 instead
    // of being refused.
    p.setInt("coins", 800);
    p.setString("Controls", "UI");
  });
  browseTo(1);
  clickNamed("SelectBike");
  clickNamed("Level1");
  // The level loads over many frames behind the menu, so its bike does not exist right after the
  // click.
  frames(200);
  const BikeController* bike = BikeController::instance(game->engine());
  ASSERT_TRUE(bike) << "Level1 is loaded with its bike";
  // Both texture names end in the number of the chosen bike, and the rider's outfit changes along
  // with the paint.
  EXPECT_EQ(bike->bikeBody->getComponent<MeshRenderer>()->material().texture(kMainTexture),
            "textures/bike/paint1.png");
  EXPECT_EQ(bike->bikerBody->getComponent<MeshRenderer>()->material().texture(kMainTexture),
            "textures/bike/outfit1.png");
}

}  // namespace
}  // namespace stuntline
