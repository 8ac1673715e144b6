// Which local advert stand-ins have an advert ready. Read from content/ads.json
// ({ "videoReady": true, "interstitialReady": true, "cardSeconds": 3 }); a run can
// override the first two.
#pragma once

#include <filesystem>
#include <string>

namespace stuntline {

struct AdSettings {
  static constexpr double kMaxCardSeconds = 60;
  bool videoReady = true;
  bool interstitialReady = true;
  double cardSeconds = 3.0;  // how long a card stays up in window runs

  // Missing file: the defaults. A broken file throws std::runtime_error naming it and
  // the field.
  static AdSettings read(const std::filesystem::path& contentRoot);
  // "video", "interstitial", "both" or "none"; false for anything else.
  bool applyReadyList(const std::string& list);
};

}  // namespace stuntline
