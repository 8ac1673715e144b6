/*
 * Translates SDL events into calls on the input service, which keeps them until its next snapshot.
 * Fingers and the left mouse button share one map of small touch ids, keys and pad buttons become
 * key codes, and sensor readings become acceleration. Window events must set the screen size
 * before positions come out right, since touch and mouse conversion both use the stored screen.
 * Held arrow keys are only remembered while events arrive; beforeSnapshot turns them into a tilt
 * once the frame's events are in.
 */
#include "platform/input/SdlInputSource.hpp"

#include <SDL.h>

#include <vector>

#include "platform/input/InputService.hpp"

namespace stuntline {

namespace {
// The mouse's key in the same map as the touch fingers, so a held left button takes the lowest
// free touch id as a finger would.
constexpr std::int64_t kMouseFinger = INT64_MIN;
// Trigger travel past which a trigger counts as a pressed button.
constexpr int kTriggerThreshold = 16000;
// The reading the arrow keys give when no accelerometer is present: past the game's
// dead zone of 0.25, short of a full tilt.
constexpr float kArrowTilt = 0.5f;

struct SensorCloser {
  void operator()(SDL_Sensor* s) const { SDL_SensorClose(s); }
};
struct ControllerCloser {
  void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
}  // namespace

// Defined here so the header needs no SDL types. The handles close themselves when erased or
// reset.
struct SdlInputSource::Devices {
  // Null when no accelerometer could be opened; that is what switches the arrow-key tilt on.
  std::unique_ptr<SDL_Sensor, SensorCloser> accelerometer;
  std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, ControllerCloser>> controllers;
  std::uint32_t subsystems = 0;  // what this source started, and stops again
};

SdlInputSource::SdlInputSource() : devices_(std::make_unique<Devices>()) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;  // handed events without a window (tests)
  // Only a subsystem that was not running and did start is recorded, so the destructor leaves
  // alone those started elsewhere.
  for (std::uint32_t flag : {std::uint32_t{SDL_INIT_SENSOR}, std::uint32_t{SDL_INIT_GAMECONTROLLER}})
    if (!SDL_WasInit(flag) && SDL_InitSubSystem(flag) == 0) devices_->subsystems |= flag;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    // A sensor that fails to open leaves the pointer null and the search goes on; the first that
    // opens is kept.
    devices_->accelerometer.reset(SDL_SensorOpen(i));
    if (devices_->accelerometer) break;
  }
  // Controllers already plugged in arrive as "device added" events.
}

SdlInputSource::~SdlInputSource() {
  const std::uint32_t started = devices_->subsystems;
  // The handles have to be closed while their subsystems still run, so this comes before the quit.
  devices_.reset();
  if (started) SDL_QuitSubSystem(started);
}

// SDL numbers its buttons in another order, so each is mapped by name: back is 4 in SDL but gives
// 350 + 6 = 356 here. Buttons not listed, such as the directional pad, give -1 and the caller
// drops them.
int SdlInputSource::controllerButtonKey(int sdlButton) {
  // Buttons numbered as a standard pad lists them: A 0, B 1, X 2, Y 3, shoulders 4 and 5,
  // back 6, start 7, stick presses 8 and 9.
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return keys::kJoystick1Button0 + 0;
    case SDL_CONTROLLER_BUTTON_B:
      return keys::kJoystick1Button0 + 1;
    case SDL_CONTROLLER_BUTTON_X:
      return keys::kJoystick1Button0 + 2;
    case SDL_CONTROLLER_BUTTON_Y:
      return keys::kJoystick1Button0 + 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return keys::kJoystick1Button0 + 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return keys::kJoystick1Button0 + 5;
    case SDL_CONTROLLER_BUTTON_BACK:
      return keys::kJoystick1Button0 + 6;
    case SDL_CONTROLLER_BUTTON_START:
      return keys::kJoystick1Button0 + 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return keys::kJoystick1Button0 + 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return keys::kJoystick1Button0 + 9;
    default:
      return -1;
  }
}

// SDL's codes for arrows, Home and End lie far above keys::kCount, so they cannot pass through as
// letters and digits do.
int SdlInputSource::keyFromSdl(int k) {
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return k;  // same characters
  switch (k) {
    case SDLK_ESCAPE:
    // The Android back button acts as Escape.
    case SDLK_AC_BACK:
      return keys::kEscape;
    case SDLK_SPACE:
      return keys::kSpace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return keys::kReturn;
    case SDLK_BACKSPACE:
      return keys::kBackspace;
    case SDLK_TAB:
      return keys::kTab;
    case SDLK_DELETE:
      return keys::kDelete;
    case SDLK_UP:
      return keys::kUp;
    case SDLK_DOWN:
      return keys::kDown;
    case SDLK_LEFT:
      return keys::kLeft;
    case SDLK_RIGHT:
      return keys::kRight;
    case SDLK_HOME:
      return keys::kHome;
    case SDLK_END:
      return keys::kEnd;
    default:
      return -1;
  }
}

// Returns the id already held for this key, so a moving finger keeps its number. Without allocate
// an unknown key gives -1 and the map is unchanged.
int SdlInputSource::fingerId(std::int64_t sdlKey, bool allocate) {
  if (auto it = fingers_.find(sdlKey); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int id = 0;
  // Tries ids from 0 up and leaves before the increment once one is free: with 0 and 2 in use, 0
  // is taken and 1 is returned.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const auto& [_, used] : fingers_) taken = taken || used == id;
    if (!taken) break;
  }
  fingers_[sdlKey] = id;
  return id;
}

void SdlInputSource::releaseFinger(std::int64_t sdlKey) { fingers_.erase(sdlKey); }

void SdlInputSource::refreshScreenSize(std::uint32_t windowId, InputService& input, int pointsWide,
                                       int pointsHigh) {
  int pixelsWide = 0, pixelsHigh = 0;
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
    // If either size is missing, both are asked of the window.
    if (pointsWide <= 0 || pointsHigh <= 0) SDL_GetWindowSize(w, &pointsWide, &pointsHigh);
    SDL_GL_GetDrawableSize(w, &pixelsWide, &pixelsHigh);
  }
  if (pointsWide <= 0 || pointsHigh <= 0) return;  // no size given and no window to ask
  // Kept for later events as well as reported. An 800x600 window with a 1600x1200 buffer has two
  // pixels to a point, so the mouse at (100, 50) becomes (200, 1100).
  screen_ = ScreenPixels::of(pointsWide, pointsHigh, pixelsWide, pixelsHigh);
  input.setScreenSize(screen_.width, screen_.height);
}

void SdlInputSource::handle(const SDL_Event& e, InputService& input) {
  auto mousePoint = [&](int x, int y) { return screen_.pointer(x, y); };
  switch (e.type) {
    case SDL_WINDOWEVENT:
      // The event's size is in points: the buffer's pixels are asked of the window.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        refreshScreenSize(e.window.windowID, input, e.window.data1, e.window.data2);
      else if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_EXPOSED)
        refreshScreenSize(e.window.windowID, input);
      break;
    case SDL_DISPLAYEVENT:
      if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
        switch (e.display.data1) {
          case SDL_ORIENTATION_LANDSCAPE:
            input.setOrientation(ScreenOrientation::LandscapeLeft);
            break;
          case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            input.setOrientation(ScreenOrientation::LandscapeRight);
            break;
          case SDL_ORIENTATION_PORTRAIT:
            input.setOrientation(ScreenOrientation::Portrait);
            break;
          case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            input.setOrientation(ScreenOrientation::PortraitUpsideDown);
            break;
          default:
            break;
        }
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse arrives as the mouse
      // Finger numbers belong to their touch device, so the device id is mixed in: device 2,
      // finger 5 gives 2000011.
      const std::int64_t key = e.tfinger.touchId * 1000003 + e.tfinger.fingerId;
      // SDL gives touch positions as fractions of the window with y down, so y is turned over:
      // 0.25 on a 1080-pixel screen becomes 810.
      const Vec2 p(e.tfinger.x * static_cast<float>(screen_.width),
                   (1.0f - e.tfinger.y) * static_cast<float>(screen_.height));
      if (e.type == SDL_FINGERUP) {
        // The id must be looked up before releaseFinger frees it. A lift with no known finger is
        // ignored.
        if (int id = fingerId(key, false); id >= 0) input.fingerUp(id);
        releaseFinger(key);
      } else {
        input.fingerDown(fingerId(key, true), p);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      // SDL also imitates a mouse from touches; taking those events too would report one touch
      // twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      input.fingerDown(fingerId(kMouseFinger, true), mousePoint(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (int id = fingerId(kMouseFinger, false); id >= 0) input.fingerUp(id);
      releaseFinger(kMouseFinger);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // The mouse has an id only while its left button is down: then motion drags the finger,
      // otherwise it just moves the pointer.
      if (int id = fingerId(kMouseFinger, false); id >= 0)
        input.fingerDown(id, mousePoint(e.motion.x, e.motion.y));
      else
        input.movePointer(mousePoint(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEWHEEL: {
      // With flipped scrolling SDL reports the amounts reversed; this turns them back.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.scrollWheel(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat of a held key must not count as a new press.
      if (e.key.repeat) break;
      const int code = keyFromSdl(e.key.keysym.sym);
      if (code < 0) break;
      const bool down = e.type == SDL_KEYDOWN;
      // Arrows still go out as ordinary keys below; these flags only feed the tilt.
      if (code == keys::kLeft) leftHeld_ = down;
      if (code == keys::kRight) rightHeld_ = down;
      if (down)
        input.keyPress(code);
      else
        input.keyRelease(code);
      break;
    }
    case SDL_TEXTINPUT:
      input.typeText(e.text.text);
      break;
    case SDL_SENSORUPDATE:
      if (devices_->accelerometer &&
          e.sensor.which == SDL_SensorGetInstanceID(devices_->accelerometer.get())) {
        // SDL reads the push that holds the device up (m/s², +z out of the screen when it
        // lies face up); the game reads gravity in units of g, (0, 0, -1) lying face up.
        const float g = SDL_STANDARD_GRAVITY;
        input.setAcceleration(Vec3(-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g));
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, but in the other controller events it is an instance id,
      // so the map and joystick1_ use the id read from the opened controller.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        devices_->controllers[id].reset(c);
        if (joystick1_ < 0) joystick1_ = id;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      devices_->controllers.erase(e.cdevice.which);
      // The place stays open until a controller is added or one reports a button or axis.
      if (joystick1_ == e.cdevice.which) joystick1_ = -1;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (joystick1_ < 0) joystick1_ = e.cbutton.which;
      // Button B gives 351 here, and the any-joystick code below comes to 330 + 1 = 331.
      const int code = controllerButtonKey(e.cbutton.button);
      if (code < 0) break;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // Every controller's button n is also "any joystick" button n.
      const int any = keys::kAnyJoystickButton0 + (code - keys::kJoystick1Button0);
      if (down)
        input.keyPress(any);
      else
        input.keyRelease(any);
      // Only joystick 1 goes on to send the second, 350-based code.
      if (e.cbutton.which != joystick1_) break;
      if (down)
        input.keyPress(code);
      else
        input.keyRelease(code);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The triggers work the game's brake (joystick 1 button 1) and throttle (button 2).
      if (joystick1_ < 0) joystick1_ = e.caxis.which;
      if (e.caxis.which != joystick1_) break;
      const bool pressed = e.caxis.value > kTriggerThreshold;
      // An axis reports many times during one pull, so a key event is sent only when the threshold
      // is crossed: values 15000, 17000, 20000 give a single press, at 17000.
      auto set = [&](bool& state, int code) {
        if (pressed == state) return;
        state = pressed;
        if (pressed)
          input.keyPress(code);
        else
          input.keyRelease(code);
      };
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) set(triggerLeft_, keys::kJoystick1Button1);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) set(triggerRight_, keys::kJoystick1Button2);
      break;
    }
    default:
      break;
  }
}

// With a real accelerometer the last sensor reading stands and the arrows do not tilt.
void SdlInputSource::beforeSnapshot(InputService& input) {
  if (devices_->accelerometer) return;
  // Right alone gives 0.5, left alone -0.5, and both together cancel to 0. It is worked out afresh
  // on each call, so letting go levels the reading.
  const float x = (rightHeld_ ? kArrowTilt : 0.0f) - (leftHeld_ ? kArrowTilt : 0.0f);
  input.setAcceleration(Vec3(x, 0, -1));
}

}  // namespace stuntline
