// What the player's input looks like in one frame: the game reads only this, whatever
// the source (a window with touch, mouse, sensors and controllers, or a drive script).
// Positions are screen pixels, x right and y up from the bottom-left corner.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "core/Math.hpp"
#include "platform/input/KeyCodes.hpp"

namespace stuntline {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

struct Touch {
  int id = 0;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

struct InputSnapshot {
  // Fingers down this frame, and those lifted since the last one (phase ended or
  // cancelled), in the order they went down. With multi-touch off only the first.
  std::vector<Touch> touches;
  // Acceleration in units of gravity; a device lying flat, face up, reads (0, 0, -1).
  Vec3 acceleration{0, 0, -1};
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  int screenWidth = 1920;
  int screenHeight = 1080;
  bool multiTouchEnabled = true;
  std::bitset<keys::kCount> keysDown;  // pressed since the last frame
  std::bitset<keys::kCount> keysHeld;
  std::bitset<keys::kCount> keysUp;  // released since the last frame
  std::string typedText;             // UTF-8 typed since the last frame
  Vec2 wheel{0, 0};                  // scroll wheel since the last frame, y up
  Vec2 pointerPosition{0, 0};        // the mouse, or the last touch

  bool keyDown(int code) const { return valid(code) && keysDown[code]; }
  bool key(int code) const { return valid(code) && keysHeld[code]; }
  bool keyUp(int code) const { return valid(code) && keysUp[code]; }
  static bool valid(int code) { return code >= 0 && code < keys::kCount; }
};

}  // namespace stuntline
