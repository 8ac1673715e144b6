/*
 * Counts, paces and logs an interstitial before presenting it.
 */
#include "platform/ads/InterstitialAd.hpp"

namespace stuntline {

void LocalInterstitialService::show() {
  if (!ready()) return;
  ++shown_;
  if (pacing_) pacing_->shown();
  log_.write("advert: interstitial shown");
  if (presenter_) presenter_("interstitial");
}

void InterstitialAd::ShowInterstitial() {
  auto* service = engine().service<LocalInterstitialService>();
  // A missing service is answered in the same way as an advert that is not ready.
  if (!service || !service->ready()) {
    engine().log().write("Interstitial is not ready yet");
    return;
  }
  service->show();
}

}  // namespace stuntline
