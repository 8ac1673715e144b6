// Shows an advert on screen. The local advert stand-ins hand each advert they show to the
// presenter when one is installed (the game installs the advert card); without one they
// only log.
#pragma once

#include <functional>
#include <string>

namespace stuntline {

// Called with the advert's kind ("video" or "interstitial"); must return at once.
using AdPresenter = std::function<void(const std::string& kind)>;

}  // namespace stuntline
