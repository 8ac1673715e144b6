/*
 * Counts frames down and, at zero, restarts the count and retries pending changes.
 */
#include "platform/prefs/PreferenceRetryService.hpp"

namespace stuntline {

void PreferenceRetryService::endOfFrame(Engine&) {
  if (--framesLeft_ > 0) return;
  framesLeft_ = everyFrames_;
  if (store_->pendingChanges() > 0) store_->retryPendingWrites();
}

}  // namespace stuntline
