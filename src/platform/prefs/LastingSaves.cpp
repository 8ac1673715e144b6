/*
 * Pairs each awaited log line with the ticket of its save request, then at frame end writes the
 * lines whose save has finished and keeps the rest waiting.
 */
#include "platform/prefs/LastingSaves.hpp"

#include <algorithm>

#include "core/Engine.hpp"

namespace stuntline {

void LastingSaves::whenLasting(std::string done) {
  waiting_.push_back({storage_->requestSave(), std::move(done)});
}

void LastingSaves::endOfFrame(Engine& engine) {
  const auto saved = [this](const Waiting& w) { return storage_->saved(w.ticket); };
  for (const Waiting& w : waiting_)
    if (saved(w)) engine.log().write(w.done);
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), saved), waiting_.end());
}

}  // namespace stuntline
