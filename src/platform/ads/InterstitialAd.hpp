// The interstitial advert script of the advertising package, on the object tagged
// "interstitial": shows an interstitial if one is loaded, else only logs that none is. Which
// interstitials are loaded is the business of the interstitial service.
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/ads/AdPresenter.hpp"

namespace stuntline {

// The local stand-in for an advertising network's interstitials.
class LocalInterstitialService : public Service {
 public:
  LocalInterstitialService(Log& log, bool loaded) : log_(log), loaded_(loaded) {}
  void setPresenter(AdPresenter presenter) { presenter_ = std::move(presenter); }
  void setLoaded(bool loaded) { loaded_ = loaded; }
  bool loaded() const { return loaded_; }
  void show();
  int shown() const { return shown_; }

 private:
  Log& log_;
  bool loaded_;
  int shown_ = 0;
  AdPresenter presenter_;
};

class InterstitialAd : public Component {
 public:
  static constexpr std::string_view kTypeName = "InterstitialAd";
  void ShowInterstitial();
};

}  // namespace stuntline
