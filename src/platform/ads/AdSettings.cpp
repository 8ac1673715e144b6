/*
 * Builds the advert settings by laying the fields of a JSON file over the built-in defaults. Each
 * field is checked as it is copied, and a throw discards the whole result, so a caller never gets
 * half-read settings. Only a bad advert spacing is survived, as a note. The ready list overwrites
 * both ready flags, so it has to be applied to the object that read returns, not before reading.
 */
#include "platform/ads/AdSettings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/scene/JsonText.hpp"

namespace stuntline {

namespace {

// A value as a note quotes it: its JSON text, cut short when long.
std::string quoted(const nlohmann::json& value) {
  // Counts bytes of the JSON text, quotes included: a text of 50 is shown as its first 40 and
  // "...".
  constexpr std::size_t kShown = 40;
  std::string text = value.dump();
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

}  // namespace

AdSettings AdSettings::read(const std::filesystem::path& contentRoot) {
  AdSettings s;
  const auto file = contentRoot / "ads.json";
  // A directory of that name counts as a missing file too.
  if (!std::filesystem::is_regular_file(file)) return s;
  const std::string shown = "content/ads.json";
  const nlohmann::json doc = readJsonFile(file, shown);
  if (!doc.is_object()) throw std::runtime_error(shown + ": expected an object");
  for (const auto& [key, value] : doc.items()) {
    if (key == "videoReady" || key == "interstitialReady") {
      if (!value.is_boolean()) throw std::runtime_error(shown + ": \"" + key + "\" needs true or false");
      (key == "videoReady" ? s.videoReady : s.interstitialReady) = value.get<bool>();
    } else if (key == "cardSeconds") {
      // The type is tested first because get would throw the JSON library's own error, without the
      // file's name. 0 is refused, 60 accepted.
      if (!value.is_number() || !(value.get<double>() > 0 && value.get<double>() <= kMaxCardSeconds))
        throw std::runtime_error(shown + ": \"cardSeconds\" needs a number of seconds above 0 and at most " +
                                 std::to_string(static_cast<int>(kMaxCardSeconds)));
      s.cardSeconds = value.get<double>();
    } else if (key == "secondsBetweenAdverts") {
      // A pacing gone wrong should not stop the game: the usual pacing stands in for it.
      if (value.is_number() && value.get<double>() >= 0 && value.get<double>() <= kMaxSecondsBetweenAdverts) {
        s.secondsBetweenAdverts = value.get<double>();
      } else {
        // A stream prints the limits as 3600 and 90, where std::to_string would add six decimals
        // to a double.
        std::ostringstream note;
        note << shown << ": \"secondsBetweenAdverts\" needs a number of seconds from 0 to "
             << kMaxSecondsBetweenAdverts << ", not " << quoted(value) << "; using "
             << kDefaultSecondsBetweenAdverts;
        s.notes.push_back(note.str());
      }
    } else {
      // A misspelt field stops the read instead of silently leaving a default in force.
      throw std::runtime_error(shown + ": unknown field \"" + key + "\"");
    }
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
    // An unknown word leaves both flags as they were.
    return false;
  }
  return true;
}

}  // namespace stuntline
