// Turns SDL events into input for the input service: touch fingers, the mouse as one
// finger, the keyboard, the accelerometer (SDL sensors) and game controllers. Without an
// accelerometer the arrow keys tilt the reading, so the tilt scheme stays playable on a
// desktop. Only this file's .cpp sees SDL.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/Math.hpp"
#include "platform/input/ScreenPixels.hpp"

union SDL_Event;

namespace stuntline {

class InputService;

class SdlInputSource {
 public:
  // Opens the accelerometer and starts controller events when SDL is already running
  // (a window exists); otherwise it only translates the events it is handed.
  SdlInputSource();
  ~SdlInputSource();
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  void handle(const SDL_Event& event, InputService& input);
  // Called at the start of each input phase (the tilt from arrow keys).
  void beforeSnapshot(InputService& input);

  // The key code a controller button gives (joystick 1 button n is 350 + n), or -1.
  static int controllerButtonKey(int sdlButton);
  // The game's key code for an SDL key, or -1.
  static int keyFromSdl(int sdlKeycode);

 private:
  struct Devices;
  // A small finger id for an SDL finger (or the mouse), lowest free first.
  int fingerId(std::int64_t sdlKey, bool allocate);
  void releaseFinger(std::int64_t sdlKey);
  // The screen in the window's buffer pixels; the window's size in points comes from the
  // event when it gives one (0: asked of the window).
  void refreshScreenSize(std::uint32_t windowId, InputService& input, int pointsWide = 0, int pointsHigh = 0);

  std::unique_ptr<Devices> devices_;
  std::map<std::int64_t, int> fingers_;
  std::int32_t joystick1_ = -1;  // instance id of the controller that is joystick 1
  bool leftHeld_ = false, rightHeld_ = false;
  bool triggerLeft_ = false, triggerRight_ = false;
  ScreenPixels screen_;  // the window in the drawing buffer's pixels
};

}  // namespace stuntline
