/*
 * Starts the video-advert service on the first frame, then polls a stored flag each tick; a value
 * of 1 makes one attempt to show an advert and is cleared whether or not one was ready.
 */
#include "ads/AdManager.hpp"

#include "platform/ads/VideoAdService.hpp"
#include "storage/PreferenceKeys.hpp"

namespace stuntline {

void AdManager::onFirstFrame() {
  if (auto* service = engine().service<VideoAdService>()) service->initialise(gameId, testMode);
}

void AdManager::onTick() {
  auto& prefs = engine().preferences();
  if (prefs.getInt(prefkeys::Korrinads) == 1) {
    ShowAd();
    prefs.setInt(prefkeys::Korrinads, 0);
  }
}

void AdManager::ShowAd() {
  auto* service = engine().service<VideoAdService>();
  if (service && service->isReady()) {
    service->show();
    return;
  }
  engine().log().write("Interstitial ad not ready at the moment! Please try again later!");
}

}  // namespace stuntline
