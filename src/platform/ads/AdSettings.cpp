#include "platform/ads/AdSettings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace stuntline {

AdSettings AdSettings::read(const std::filesystem::path& contentRoot) {
  AdSettings s;
  const auto file = contentRoot / "ads.json";
  std::ifstream in(file);
  if (!in) return s;
  try {
    const auto j = nlohmann::json::parse(in);
    s.videoReady = j.value("videoReady", s.videoReady);
    s.interstitialReady = j.value("interstitialReady", s.interstitialReady);
    s.cardSeconds = j.value("cardSeconds", s.cardSeconds);
  } catch (const std::exception& e) {
    throw std::runtime_error("content/ads.json: " + std::string(e.what()));
  }
  return s;
}

bool AdSettings::applyReadyList(const std::string& list) {
  if (list == "both") {
    videoReady = interstitialReady = true;
  } else if (list == "none") {
    videoReady = interstitialReady = false;
  } else if (list == "video") {
    videoReady = true;
    interstitialReady = false;
  } else if (list == "interstitial") {
    videoReady = false;
    interstitialReady = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace stuntline
