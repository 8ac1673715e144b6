// Installs the advert module (see AdsModule.hpp).
#include "ads/AdsModule.hpp"

#include <stdexcept>

#include "ads/AdManager.hpp"
#include "platform/ads/AdSettings.hpp"
#include "platform/ads/AdvertCard.hpp"
#include "platform/ads/AdvertPacing.hpp"
#include "platform/ads/InterstitialAd.hpp"
#include "platform/ads/LocalVideoAdService.hpp"

namespace stuntline {

namespace {

void install(ModuleContext& m) {
  auto& engine = m.engine;
  AdSettings ads = AdSettings::read(m.content.root());
  for (const auto& note : ads.notes) engine.log().write(note);
  if (m.settings.adsReady && !ads.applyReadyList(*m.settings.adsReady))
    throw std::runtime_error("--ads-ready takes video, interstitial, both or none, not '" +
                             *m.settings.adsReady + "'");
  // Both kinds share one pacing, on the engine's real time: the clock of a headless run's
  // frames, the player's seconds in a window, paused or not.
  auto pacing = std::make_shared<AdvertPacing>([&engine] { return engine.time().unscaledTime(); },
                                               ads.secondsBetweenAdverts);
  auto& cards = engine.addService(std::make_shared<AdvertCards>(engine, ads.cardSeconds));
  auto& video = engine.addService(std::make_shared<LocalVideoAdService>(engine.log(), ads.videoReady));
  auto& interstitials =
      engine.addService(std::make_shared<LocalInterstitialService>(engine.log(), ads.interstitialReady));
  video.setPacing(pacing);
  interstitials.setPacing(pacing);
  video.setPresenter(cards.presenter());
  interstitials.setPresenter(cards.presenter());
  m.registry.add<AdManager>().add<RunAds>().add<menuAdsScript>().add<InterstitialAd>();
}

}  // namespace

GameModule adsModule() { return {"ads", install}; }

}  // namespace stuntline
