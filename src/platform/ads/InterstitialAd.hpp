// The interstitial advert script of the advertising package, on the object tagged
// "interstitial": shows an interstitial if one is ready, else only logs that none is. Which
// interstitials are loaded is the business of the interstitial service.
#pragma once

#include <memory>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/ads/AdPresenter.hpp"
#include "platform/ads/AdvertPacing.hpp"

namespace stuntline {

// The local stand-in for an advertising network's interstitials: one is ready when one is
// loaded and the pacing shared with the other stand-ins allows it.
class LocalInterstitialService : public Service {
 public:
  LocalInterstitialService(Log& log, bool loaded) : log_(log), loaded_(loaded) {}
  void setPresenter(AdPresenter presenter) { presenter_ = std::move(presenter); }
  void setLoaded(bool loaded) { loaded_ = loaded; }
  // None: every interstitial loaded is shown.
  void setPacing(std::shared_ptr<AdvertPacing> pacing) { pacing_ = std::move(pacing); }
  bool loaded() const { return loaded_; }
  bool ready() const { return loaded_ && (!pacing_ || pacing_->due()); }
  // Shows one when one is ready.
  void show();
  int shown() const { return shown_; }

 private:
  Log& log_;
  bool loaded_;
  int shown_ = 0;
  AdPresenter presenter_;
  std::shared_ptr<AdvertPacing> pacing_;
};

class InterstitialAd : public Component {
 public:
  static constexpr std::string_view kTypeName = "InterstitialAd";
  void ShowInterstitial();
};

}  // namespace stuntline
