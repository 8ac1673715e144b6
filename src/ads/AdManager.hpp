// The game's wrapper over the video-advert service, on the object tagged "korrin":
// initialises the service on its first frame, serves the stored "korrinads" request
// flag every tick, and shows a video advert on request when one is ready.
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class AdManager : public Component {
 public:
  static constexpr std::string_view kTypeName = "AdManager";
  std::string gameId = "1234567";
  bool testMode = true;

  static void describe(FieldList<AdManager>& f) {
    f.field("gameId", &AdManager::gameId).field("testMode", &AdManager::testMode);
  }

  void onFirstFrame() override;
  void onTick() override;
  void ShowAd();
};

// Advert scripts with no behaviour of their own, kept for the scenes that carry them.
class RunAds : public Component {
 public:
  static constexpr std::string_view kTypeName = "RunAds";
};
class menuAdsScript : public Component {
 public:
  static constexpr std::string_view kTypeName = "menuAdsScript";
};

}  // namespace stuntline
