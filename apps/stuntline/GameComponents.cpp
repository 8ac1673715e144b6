// The game's own script components and the advert stand-ins they talk to.
#include "Game.hpp"
#include "ads/AdManager.hpp"
#include "platform/ads/AdSettings.hpp"
#include "platform/ads/AdvertCard.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/LocalVideoAdService.hpp"
#include "ui/LevelEditor.hpp"
#include "ui/StartUp.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

void installGameComponents(Game& game) {
  auto& engine = game.engine();
  AdSettings ads = AdSettings::read(game.options().content);
  if (game.options().adsReady && !ads.applyReadyList(*game.options().adsReady))
    throw std::runtime_error("--ads-ready takes video, interstitial, both or none, not '" +
                             *game.options().adsReady + "'");
  auto& video = engine.addService(std::make_shared<LocalVideoAdService>(engine.log(), ads.videoReady));
  auto& interstitials =
      engine.addService(std::make_shared<LocalInterstitialService>(engine.log(), ads.interstitialReady));
  if (!game.options().headless) {
    // In a window the stand-ins put up a card; headless runs only log.
    video.setPresenter(AdvertCard::presenter(engine, ads.cardSeconds));
    interstitials.setPresenter(AdvertCard::presenter(engine, ads.cardSeconds));
  }

  game.registry().add<AdManager>().add<RunAds>().add<menuAdsScript>().add<InterstitialAd>();
  game.registry().add<UIManager1>().add<Initializer>().add<DonotDestroy>().add<ShowInfo>().add<LevelEditor>();

  // A new game starts with the menu controller's statics cleared.
  UIManager1::instance.reset();
  UIManager1::isGameStart = false;
  UIManager1::currentLevel = 0;
  UIManager1::currentLevelName.clear();
  UIManager1::isLeftOrRight = false;
  auto& statics = engine.statics();
  statics.add("UIManager1.isGameStart",
              [] { return std::string(UIManager1::isGameStart ? "true" : "false"); });
  statics.add("UIManager1.currentLevel", [] { return std::to_string(UIManager1::currentLevel); });
  statics.add("UIManager1.currentLevelName", [] { return UIManager1::currentLevelName; });
}

}  // namespace stuntline
