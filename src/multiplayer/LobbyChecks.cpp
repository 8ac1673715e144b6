/*
 * Turns what peers send into values the lobby can use: an int passes only with the right type and
 * range, and names are trimmed before they go into a player line.
 */
#include "multiplayer/LobbyChecks.hpp"

#include <variant>

namespace stuntline::lobby {

std::optional<std::int32_t> intProperty(const net::PropertyTable& properties, std::string_view key,
                                        std::int32_t limit) {
  const net::NetValue* v = net::findProperty(properties, key);
  const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
  // The limit itself is out: with 4, 3 passes and 4 gives none.
  if (!i || *i < 0 || *i >= limit) return std::nullopt;
  return *i;
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

std::string playerLine(int n, std::string_view nick) {
  return "Player " + std::to_string(n) + ":" + trimmed(nick);
}

}  // namespace stuntline::lobby
