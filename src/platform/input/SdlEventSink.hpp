// Offered by the input service in window runs: the window's event pump hands every SDL
// event to it, and it turns them into the frame's input snapshot. Found with
// engine.service<SdlEventSink>().
#pragma once

union SDL_Event;

namespace stuntline {

class SdlEventSink {
 public:
  virtual ~SdlEventSink() = default;
  virtual void handleSdlEvent(const SDL_Event& event) = 0;
};

}  // namespace stuntline
