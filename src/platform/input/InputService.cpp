/*
 * Gathers finger, key and pointer input between frames and turns it into one snapshot per frame.
 * The event methods only queue events or write to pending_; inputPhase() then ages the fingers,
 * applies waiting events before new ones and copies the result into now_. An event that would hide
 * an earlier one of the same frame goes to deferred_, so even a quick tap shows its press and its
 * lift in separate frames.
 */
#include "platform/input/InputService.hpp"

#include <algorithm>

#include "platform/input/SdlInputSource.hpp"

namespace stuntline {

InputService::InputService() = default;
InputService::~InputService() = default;

void InputService::fingerDown(int id, Vec2 position) {
  events_.push_back({Event::Kind::FingerDown, id, position});
  // Not queued, so the next snapshot has this position even when the finger event itself has to
  // wait.
  pending_.pointerPosition = position;
}
void InputService::fingerUp(int id, bool cancelled) {
  events_.push_back({cancelled ? Event::Kind::FingerCancel : Event::Kind::FingerUp, id, {}});
}
void InputService::keyPress(int code) {
  // Invalid codes are dropped here because apply() uses the code as an index without checking it.
  if (InputSnapshot::valid(code)) events_.push_back({Event::Kind::KeyPress, code, {}});
}
void InputService::keyRelease(int code) {
  if (InputSnapshot::valid(code)) events_.push_back({Event::Kind::KeyRelease, code, {}});
}
void InputService::setScreenSize(int width, int height) {
  pending_.screenWidth = std::max(1, width);
  pending_.screenHeight = std::max(1, height);
}

// Answers for the time after all queued events: it starts from the fingers as last applied, then
// lets deferred and new events override in the order they came. A held finger with a lift still
// queued counts as up.
bool InputService::fingerIsDown(int id) const {
  bool down = false;
  for (const auto& f : fingers_)
    if (f.touch.id == id) down = f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Cancelled;
  for (const auto* list : {&deferred_, &events_})
    for (const auto& e : *list)
      if (e.id == id && e.kind != Event::Kind::KeyPress && e.kind != Event::Kind::KeyRelease)
        down = e.kind == Event::Kind::FingerDown;
  return down;
}

InputService::Finger* InputService::finger(int id) {
  for (auto& f : fingers_)
    if (f.touch.id == id) return &f;
  return nullptr;
}

// Returns false when the event must wait for the next frame, true when it is dealt with, including
// when it changes nothing.
bool InputService::apply(const Event& e) {
  switch (e.kind) {
    case Event::Kind::FingerDown: {
      Finger* f = finger(e.id);
      if (f && (f->touch.phase == TouchPhase::Ended || f->touch.phase == TouchPhase::Cancelled))
        return false;  // lifted this frame: the new press shows next frame
      if (!f) {
        fingers_.push_back({{e.id, e.position, {0, 0}, TouchPhase::Began}, nextOrder_++});
        return true;
      }
      // A second down event for a finger already down is a move. Steps add up within a frame: x
      // going 10, 13, 18 gives a delta of 8.
      if (e.position != f->touch.position) {
        f->touch.deltaPosition += e.position - f->touch.position;
        f->touch.position = e.position;
        // A new press stays Began even if it moves, or the frame would never show it starting.
        if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
      }
      return true;
    }
    case Event::Kind::FingerUp:
    case Event::Kind::FingerCancel: {
      Finger* f = finger(e.id);
      if (!f || f->touch.phase == TouchPhase::Ended || f->touch.phase == TouchPhase::Cancelled) return true;
      if (f->touch.phase == TouchPhase::Began) return false;  // show the press for a frame first
      f->touch.phase = e.kind == Event::Kind::FingerUp ? TouchPhase::Ended : TouchPhase::Cancelled;
      return true;
    }
    case Event::Kind::KeyPress:
      if (now_.keysUp[e.id]) return false;  // released this frame: press again next frame
      // Repeated presses of a held key do not report it as newly down again.
      if (!now_.keysHeld[e.id]) {
        now_.keysHeld[e.id] = true;
        now_.keysDown[e.id] = true;
      }
      return true;
    case Event::Kind::KeyRelease:
      if (!now_.keysHeld[e.id]) return true;
      // A press and release between two frames thus gives down in the first frame and up in the
      // second.
      if (now_.keysDown[e.id]) return false;  // pressed this frame: release next frame
      now_.keysHeld[e.id] = false;
      now_.keysUp[e.id] = true;
      return true;
  }
  return true;
}

// Clears only the press; the key still counts as held, so its release is reported later.
bool InputService::takeKeyDown(int code) {
  if (!now_.keyDown(code)) return false;
  now_.keysDown.reset(static_cast<std::size_t>(code));
  return true;
}

void InputService::inputPhase(Engine&) {
  if (sdl_) sdl_->beforeSnapshot(*this);
  // Last frame's lifted fingers are gone; the rest stand still until an event moves them.
  std::erase_if(fingers_, [](const Finger& f) {
    return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Cancelled;
  });
  for (auto& f : fingers_) {
    f.touch.phase = TouchPhase::Stationary;
    f.touch.deltaPosition = {0, 0};
  }
  now_.keysDown.reset();
  now_.keysUp.reset();

  std::vector<Event> queue;
  // Leaves deferred_ empty for the loop below to refill, with the older events first in the queue.
  queue.swap(deferred_);
  queue.insert(queue.end(), events_.begin(), events_.end());
  events_.clear();
  // Once an event of a finger or key waits, that finger's or key's later events wait too,
  // keeping their order.
  auto isKey = [](const Event& e) {
    return e.kind == Event::Kind::KeyPress || e.kind == Event::Kind::KeyRelease;
  };
  for (const auto& e : queue) {
    // Fingers and keys share the id field, so finger 5 must not hold up key 5. For a key pressed,
    // released and pressed again in one frame, the three events apply in three successive frames.
    const bool waiting = std::any_of(deferred_.begin(), deferred_.end(),
                                     [&](const Event& d) { return d.id == e.id && isKey(d) == isKey(e); });
    if (!waiting && apply(e)) continue;
    deferred_.push_back(e);
  }

  now_.touches.clear();
  for (const auto& f : fingers_) {
    now_.touches.push_back(f.touch);
    // With multi-touch off only the earliest finger still tracked is shown, though the others stay
    // in fingers_.
    if (!multiTouch_) break;
  }
  now_.acceleration = pending_.acceleration;
  now_.orientation = pending_.orientation;
  now_.screenWidth = pending_.screenWidth;
  now_.screenHeight = pending_.screenHeight;
  now_.multiTouchEnabled = multiTouch_;
  now_.pointerPosition = pending_.pointerPosition;
  now_.typedText = std::move(pending_.typedText);
  // A move leaves the source's content unspecified, so it is emptied before more text is gathered.
  pending_.typedText.clear();
  now_.wheel = pending_.wheel;
  // Wheel movement counts for one frame only, while the pointer position and screen size carry
  // over.
  pending_.wheel = {0, 0};
}

void InputService::handleSdlEvent(const SDL_Event& event) {
  if (!sdl_) sdl_ = std::make_unique<SdlInputSource>();
  sdl_->handle(event, *this);
}

}  // namespace stuntline
