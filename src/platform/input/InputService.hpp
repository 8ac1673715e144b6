// The input service: collects what the sources report between frames (fingers, keys,
// tilt, orientation, screen size, typed text) and turns it into one snapshot per frame
// in the input phase. Phases follow the fingers: a finger that went down since the last
// frame is "began", one that moved is "moved", else "stationary"; a lifted finger shows
// once as "ended" (or "cancelled") and is gone the frame after. A finger or key that goes
// down and up between two frames still shows its press first and its release a frame
// later, so no tap is lost. In window runs the window's event pump feeds it SDL events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Service.hpp"
#include "platform/input/InputSnapshot.hpp"
#include "platform/input/SdlEventSink.hpp"

namespace stuntline {

class SdlInputSource;

class InputService : public Service, public SdlEventSink {
 public:
  InputService();
  ~InputService() override;

  // --- what the game reads (this frame's snapshot) ----------------------------------
  const InputSnapshot& snapshot() const { return now_; }
  const std::vector<Touch>& touches() const { return now_.touches; }
  bool keyDown(int code) const { return now_.keyDown(code); }
  bool key(int code) const { return now_.key(code); }
  bool keyUp(int code) const { return now_.keyUp(code); }
  Vec3 acceleration() const { return now_.acceleration; }
  ScreenOrientation orientation() const { return now_.orientation; }
  int screenWidth() const { return now_.screenWidth; }
  int screenHeight() const { return now_.screenHeight; }
  bool multiTouchEnabled() const { return multiTouch_; }
  // A key press that something over the game answers (an advert's card closes on
  // Escape) is taken from this frame's snapshot: whatever reads it later in the frame
  // does not see the key go down. True when the key had gone down this frame.
  bool takeKeyDown(int code);
  // Takes effect from the next snapshot.
  void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

  // --- what sources report, between frames --------------------------------------------
  // A finger down at a pixel position, or moved there if already down.
  void fingerDown(int id, Vec2 position);
  void fingerUp(int id, bool cancelled = false);
  void keyPress(int code);
  void keyRelease(int code);
  void setAcceleration(Vec3 g) { pending_.acceleration = g; }
  void setOrientation(ScreenOrientation o) { pending_.orientation = o; }
  void setScreenSize(int width, int height);
  void typeText(const std::string& utf8) { pending_.typedText += utf8; }
  void scrollWheel(Vec2 amount) { pending_.wheel += amount; }
  void movePointer(Vec2 position) { pending_.pointerPosition = position; }
  // Ids of the fingers that are down now or go down before the next frame.
  bool fingerIsDown(int id) const;

  // Phase 1: the frame's snapshot.
  void inputPhase(Engine&) override;
  // Window runs: touch, mouse, keyboard, sensors and controllers.
  void handleSdlEvent(const SDL_Event& event) override;

 private:
  struct Event {
    enum class Kind { FingerDown, FingerUp, FingerCancel, KeyPress, KeyRelease } kind;
    int id = 0;
    Vec2 position{0, 0};
  };
  struct Finger {
    Touch touch;
    std::uint64_t order = 0;
  };
  // Applies one event; false when it has to wait for the next frame.
  bool apply(const Event& e);
  Finger* finger(int id);

  InputSnapshot now_;
  InputSnapshot pending_;  // the non-event parts being gathered for the next frame
  std::vector<Event> events_;
  std::vector<Event> deferred_;
  std::vector<Finger> fingers_;
  std::uint64_t nextOrder_ = 0;
  bool multiTouch_ = true;
  std::unique_ptr<SdlInputSource> sdl_;
};

}  // namespace stuntline
