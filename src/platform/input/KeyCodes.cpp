/*
 * Translates between key names and codes, using one table and one joystick prefix for both
 * directions. What name gives for a table key, a letter, a digit or a joystick 1 button is read
 * back by fromName as the same code; the "key N" form for other codes is not.
 */
#include "platform/input/KeyCodes.hpp"

#include <array>
#include <utility>

namespace stuntline::keys {

namespace {
constexpr std::array<std::pair<std::string_view, int>, 12> kNamed{{
    {"Escape", kEscape},
    {"Space", kSpace},
    {"Left", kLeft},
    {"Right", kRight},
    {"Up", kUp},
    {"Down", kDown},
    {"Return", kReturn},
    {"Backspace", kBackspace},
    {"Tab", kTab},
    {"Delete", kDelete},
    {"Home", kHome},
    {"End", kEnd},
}};
constexpr std::string_view kJoystickPrefix = "JoystickButton";
constexpr int kJoystickButtons = 20;
}  // namespace

std::optional<int> fromName(std::string_view name) {
  for (const auto& [n, code] : kNamed)
    if (n == name) return code;
  if (name.size() == 1) {
    const char c = name[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return letter(c);
    return std::nullopt;
  }
  // Drive scripts mean the game's controller: "JoystickButtonN" is joystick 1 button N.
  if (name.starts_with(kJoystickPrefix)) {
    const std::string_view digits = name.substr(kJoystickPrefix.size());
    // At most two digits keeps n below 100, so it cannot overflow. "JoystickButton7" gives 357,
    // while "JoystickButton20" falls through to the empty result.
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n < kJoystickButtons) return kJoystick1Button0 + n;
  }
  return std::nullopt;
}

std::string name(int code) {
  for (const auto& [n, c] : kNamed)
    if (c == code) return std::string(n);
  // Capitals are not tested because letter folds them: "A" and "a" both have code 97.
  if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9'))
    return std::string(1, static_cast<char>(code));
  if (code >= kJoystick1Button0 && code < kJoystick1Button0 + kJoystickButtons)
    return std::string(kJoystickPrefix) + std::to_string(code - kJoystick1Button0);
  return "key " + std::to_string(code);
}

}  // namespace stuntline::keys
