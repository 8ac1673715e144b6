// Key codes the game reads: the keyboard keys it names, and joystick buttons. Joystick 1
// button n has code 350 + n (the game brakes on 351 and throttles on 352); any joystick's
// button n has code 330 + n. Names are those drive scripts and layout files use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stuntline::keys {

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kDelete = 127;
inline constexpr int kUp = 273;
inline constexpr int kDown = 274;
inline constexpr int kRight = 275;
inline constexpr int kLeft = 276;
inline constexpr int kHome = 278;
inline constexpr int kEnd = 279;
inline constexpr int kAnyJoystickButton0 = 330;
inline constexpr int kJoystick1Button0 = 350;
inline constexpr int kJoystick1Button1 = 351;
inline constexpr int kJoystick1Button2 = 352;
// One past the highest code.
inline constexpr int kCount = 512;

// A letter's code is its lower-case character; a digit's is its character.
constexpr int letter(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// "Escape", "Space", "Left", "Right", "Up", "Down", "Return", "Backspace", "Tab",
// "JoystickButton0".."JoystickButton19", single letters or digits. Empty if unknown.
std::optional<int> fromName(std::string_view name);
std::string name(int code);

}  // namespace stuntline::keys
