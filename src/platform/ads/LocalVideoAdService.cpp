/*
 * Refuses to show a video until initialise() has run, then counts, paces and logs it before
 * calling the presenter, if one is set.
 */
#include "platform/ads/LocalVideoAdService.hpp"

namespace stuntline {

void LocalVideoAdService::initialise(const std::string& gameId, bool testMode) {
  initialised_ = true;
  log_.write("advert: video service initialised for game " + gameId + (testMode ? " (test adverts)" : ""));
}

void LocalVideoAdService::show() {
  if (!isReady()) return;
  ++shown_;
  if (pacing_) pacing_->shown();
  log_.write("advert: video shown");
  if (presenter_) presenter_("video");
}

}  // namespace stuntline
