// Which local advert stand-ins have an advert ready, how long a card stays up and how
// often one may show. Read from content/ads.json ({ "videoReady": true,
// "interstitialReady": true, "cardSeconds": 3, "secondsBetweenAdverts": 90 }); a run can
// override the first two.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace stuntline {

struct AdSettings {
  static constexpr double kMaxCardSeconds = 60;
  static constexpr double kDefaultSecondsBetweenAdverts = 90;
  static constexpr double kMaxSecondsBetweenAdverts = 3600;
  bool videoReady = true;
  bool interstitialReady = true;
  double cardSeconds = 3.0;  // how long a card stays up (real time)
  // No advert shows sooner than this after the last one shown, of either kind (the
  // frequency cap of an advertising network); 0 lets every one show.
  double secondsBetweenAdverts = kDefaultSecondsBetweenAdverts;
  // What was wrong with the file where a default was used instead, one line each, naming
  // the file and the field; the advert module writes them to the log.
  std::vector<std::string> notes;

  // Missing file: the defaults. A broken file throws std::runtime_error naming it and
  // the field, except a bad "secondsBetweenAdverts", which keeps its default with a note.
  static AdSettings read(const std::filesystem::path& contentRoot);
  // "video", "interstitial", "both" or "none"; false for anything else.
  bool applyReadyList(const std::string& list);
};

}  // namespace stuntline
