// The game's own script components and the advert stand-ins they talk to.
#include "Game.hpp"
#include "ads/AdManager.hpp"
#include "platform/ads/AdSettings.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/LocalVideoAdService.hpp"

namespace stuntline {

void installGameComponents(Game& game) {
  auto& engine = game.engine();
  AdSettings ads = AdSettings::read(game.options().content);
  if (game.options().adsReady && !ads.applyReadyList(*game.options().adsReady))
    throw std::runtime_error("--ads-ready takes video, interstitial, both or none, not '" +
                             *game.options().adsReady + "'");
  engine.addService(std::make_shared<LocalVideoAdService>(engine.log(), ads.videoReady));
  engine.addService(std::make_shared<LocalInterstitialService>(engine.log(), ads.interstitialReady));

  game.registry().add<AdManager>().add<RunAds>().add<menuAdsScript>().add<InterstitialAd>();
}

}  // namespace stuntline
