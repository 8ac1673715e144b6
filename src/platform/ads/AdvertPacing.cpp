/*
 * Measures the gap since the latest shown(); a gap equal to the limit passes.
 */
#include "platform/ads/AdvertPacing.hpp"

namespace stuntline {

bool AdvertPacing::due() const { return !lastShown_ || clock_() - *lastShown_ >= secondsBetween_; }

void AdvertPacing::shown() { lastShown_ = clock_(); }

}  // namespace stuntline
