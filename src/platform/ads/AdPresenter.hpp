// Shows an advert card on screen in window runs. The local advert stand-ins hand each
// advert to the presenter when one is installed; headless runs have none and only log.
#pragma once

#include <functional>
#include <string>

namespace stuntline {

// Called with the advert's kind ("video" or "interstitial"); must return at once.
using AdPresenter = std::function<void(const std::string& kind)>;

}  // namespace stuntline
