/*
 * Turns script words into calls on the input service. A name that cannot be resolved reports
 * nothing to the service and returns false, so the caller can tell a misspelt word from one that
 * worked.
 */
#include "platform/input/ScriptedInput.hpp"

namespace stuntline {

bool ScriptedInput::tapKey(std::string_view name) {
  const auto code = keys::fromName(name);
  if (!code) return false;
  input_.keyPress(*code);
  input_.keyRelease(*code);  // the service holds the release back to the frame after
  return true;
}

bool ScriptedInput::holdKey(std::string_view name) {
  const auto code = keys::fromName(name);
  // The key stays held over the following frames until a release arrives, since the service clears
  // only the pressed and released edges each frame.
  if (code) input_.keyPress(*code);
  return code.has_value();
}

bool ScriptedInput::releaseKey(std::string_view name) {
  const auto code = keys::fromName(name);
  if (code) input_.keyRelease(*code);
  return code.has_value();
}

std::optional<ScreenOrientation> ScriptedInput::orientationFromName(std::string_view name) {
  if (name == "landscape-left") return ScreenOrientation::LandscapeLeft;
  if (name == "landscape-right") return ScreenOrientation::LandscapeRight;
  if (name == "portrait") return ScreenOrientation::Portrait;
  return std::nullopt;
}

bool ScriptedInput::orient(std::string_view name) {
  const auto o = orientationFromName(name);
  if (o) input_.setOrientation(*o);
  return o.has_value();
}

}  // namespace stuntline
