// The scripted input source: what drive scripts do to the input, in the words they use
// (a tap of a key, a key held, a finger down at a pixel, a tilt, an orientation). Each
// call takes effect in the next frame's snapshot.
#pragma once

#include <optional>
#include <string_view>

#include "platform/input/InputService.hpp"

namespace stuntline {

class ScriptedInput {
 public:
  explicit ScriptedInput(InputService& input) : input_(input) {}

  // Pressed in the next frame and released in the one after. False for an unknown name.
  bool tapKey(std::string_view name);
  bool holdKey(std::string_view name);
  bool releaseKey(std::string_view name);
  // A finger down (or moved) at a pixel, x right and y up from the bottom-left.
  void touch(int id, Vec2 position) { input_.fingerDown(id, position); }
  void lift(int id) { input_.fingerUp(id); }
  void tilt(Vec3 g) { input_.setAcceleration(g); }
  // "landscape-left", "landscape-right", "portrait"; false for another name.
  bool orient(std::string_view name);
  void screen(int width, int height) { input_.setScreenSize(width, height); }

  static std::optional<ScreenOrientation> orientationFromName(std::string_view name);

 private:
  InputService& input_;
};

}  // namespace stuntline
