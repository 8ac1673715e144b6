/*
 * Turns the links file into an address that can be used or a message saying why there is none. The
 * read stops at the first fault and refuses the file as a whole, even for a field it does not
 * know. A value passes the address check before it is stored, and a JSON error becomes a message
 * instead of reaching the caller.
 */
#include "platform/scene/LinkSettings.hpp"

#include <nlohmann/json.hpp>

#include "platform/scene/JsonText.hpp"

namespace stuntline {

namespace {
constexpr std::string_view kShown = "content/links.json";
constexpr std::string_view kScheme = "https://";
}  // namespace

bool LinkSettings::isWebAddress(std::string_view address) {
  if (!address.starts_with(kScheme) || address.size() > kMaxAddressLength) return false;
  const std::string_view rest = address.substr(kScheme.size());
  if (rest.empty() || rest.front() == '/') return false;  // no host
  for (const char c : address) {
    // Where char is signed, a byte such as 0xC3 would be negative and fall under 0x20; the cast
    // lets bytes from 0x80 up pass.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || std::string_view("\"'`<>\\").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

LinkSettings LinkSettings::read(const std::filesystem::path& contentRoot) {
  LinkSettings s;
  const auto fail = [&s](std::string why) {
    // An address may already be stored when a later key is refused: items() goes in key order, so
    // "zoom" fails after "rateUs" was taken.
    s.rateUs.clear();
    s.problem = std::move(why) + "; RATE US has no address to open";
    return s;
  };
  const auto file = contentRoot / "links.json";
  if (!std::filesystem::is_regular_file(file)) return fail(std::string(kShown) + " is missing");
  nlohmann::json doc;
  try {
    doc = readJsonFile(file, kShown);
  } catch (const JsonTextError& e) {
    return fail(e.what());
  }
  const std::string shown(kShown);
  if (!doc.is_object()) return fail(shown + ": expected an object");
  for (const auto& [key, value] : doc.items()) {
    if (key != "rateUs") return fail(shown + ": unknown field \"" + key + "\"");
    if (!value.is_string() || !isWebAddress(value.get<std::string>()))
      return fail(shown + ": \"rateUs\" needs an https:// address of at most " +
                  std::to_string(kMaxAddressLength) + " characters, without spaces or quotes");
    s.rateUs = value.get<std::string>();
  }
  if (s.rateUs.empty()) return fail(shown + ": \"rateUs\" is missing");
  return s;
}

}  // namespace stuntline
