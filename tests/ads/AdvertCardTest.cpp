// The advert card over the game: while it is up the player's Escape and presses go to it,
// also over an interface made after it, and it goes by itself after its real seconds,
// however slowly the game's time runs under it.
#include <gtest/gtest.h>

#include "platform/ads/AdvertCard.hpp"
#include "platform/input/KeyCodes.hpp"
#include "platform/input/ScriptedInput.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "testing/InterfaceFixture.hpp"

namespace stuntline {
namespace {

// Stands for the game: counts the Escape presses it sees on its ticks.
class EscapeReader : public Component {
 public:
  static constexpr std::string_view kTypeName = "EscapeReader";
  void onTick() override {
    if (engine().service<InputService>()->keyDown(keys::kEscape)) ++seen;
  }
  int seen = 0;
};

class AdvertCardTest : public InterfaceFixture {
 protected:
  AdvertCardTest() : cards_(engine_.addService(std::make_shared<AdvertCards>(engine_, 3.0))) {}
  void escape() {
    ScriptedInput(input_).tapKey("Escape");
    frames(2);
  }
  void showCard() {
    cards_.presenter()("interstitial");
    frames();
  }
  AdvertCards& cards_;
};

TEST_F(AdvertCardTest, EscapeClosesTheCardAndTheGameUnderItNeverSeesThatPress) {
  auto& game = *engine_.createObject("Game")->addComponent<EscapeReader>();
  escape();
  EXPECT_EQ(game.seen, 1) << "no card: the game has the key";
  showCard();
  ASSERT_TRUE(cards_.showing());
  escape();
  EXPECT_FALSE(cards_.showing());
  EXPECT_EQ(game.seen, 1) << "the card took it";
  escape();
  EXPECT_EQ(game.seen, 2) << "the card gone, the game has the key again";
}

TEST_F(AdvertCardTest, TheCardIsOverAnInterfaceMadeAfterItAndTakesItsPresses) {
  showCard();  // the card exists first; a page is made afresh after it
  auto page = engine_.createObject("MainParent");
  page->addComponent<Canvas>();
  auto& resume = place<Button>("Continue", {960, 620}, {520, 130}, page.get());
  int resumed = 0;
  resume.onClick.calls.push_back({resume.handle(), "Button", "count", [&](Component&) { ++resumed; }});
  frames();
  tap({960, 620});
  EXPECT_EQ(resumed, 0) << "a press on the card does not reach the page under it";
  EXPECT_TRUE(cards_.showing());
  tap({1760, 980});  // the card's CLOSE
  EXPECT_FALSE(cards_.showing());
  tap({960, 620});
  EXPECT_EQ(resumed, 1);
}

TEST_F(AdvertCardTest, ItGoesAfterItsRealSecondsWhileTheGameIsAlmostStopped) {
  engine_.time().setTimeScale(1e-06);
  showCard();
  for (int k = 0; k < 172; ++k) engine_.runFrame(1.0 / 60);  // 2.88 s with the first frame
  EXPECT_TRUE(cards_.showing());
  for (int k = 0; k < 12; ++k) engine_.runFrame(1.0 / 60);
  EXPECT_FALSE(cards_.showing());
  showCard();
  EXPECT_TRUE(cards_.showing()) << "the same card, up again for the next advert";
}

}  // namespace
}  // namespace stuntline
