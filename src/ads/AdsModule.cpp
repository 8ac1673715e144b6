// Installs the advert module (see AdsModule.hpp).
#include "ads/AdsModule.hpp"

#include <stdexcept>

#include "ads/AdManager.hpp"
#include "platform/ads/AdSettings.hpp"
#include "platform/ads/AdvertCard.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/LocalVideoAdService.hpp"

namespace stuntline {

namespace {

void install(ModuleContext& m) {
  auto& engine = m.engine;
  // The settings are read and then overridden by the run's ready list before the services are
  // made, because each service takes its readiness as a constructor argument.
  AdSettings ads = AdSettings::read(m.content.root());
  // A list that can't be applied stops the install with an error instead of running with the
  // content's values.
  if (m.settings.adsReady && !ads.applyReadyList(*m.settings.adsReady))
    throw std::runtime_error("--ads-ready takes video, interstitial, both or none, not '" +
                             *m.settings.adsReady + "'");
  auto& video = engine.addService(std::make_shared<LocalVideoAdService>(engine.log(), ads.videoReady));
  auto& interstitials =
      engine.addService(std::make_shared<LocalInterstitialService>(engine.log(), ads.interstitialReady));
  if (!m.settings.headless) {
    // In a window the stand-ins put up a card; headless runs only log.
    video.setPresenter(AdvertCard::presenter(engine, ads.cardSeconds));
    interstitials.setPresenter(AdvertCard::presenter(engine, ads.cardSeconds));
  }
  // Registered in headless runs as well, so scenes that carry these components don't depend on a
  // window.
  m.registry.add<AdManager>().add<RunAds>().add<menuAdsScript>().add<InterstitialAd>();
}

}  // namespace

GameModule adsModule() { return {"ads", install}; }

}  // namespace stuntline
