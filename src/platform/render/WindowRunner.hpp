// One frame of a window run: hand the window's events to the input service (and quit on
// close, fullscreen on F11), run the engine frame with the real time since the last one,
// show it, and wait out the rest of the target frame time.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Engine.hpp"

namespace stuntline {

class SdlWindow;

class WindowRunner {
 public:
  explicit WindowRunner(std::shared_ptr<SdlWindow> window);
  void frame(Engine& engine);
  SdlWindow& window() { return *window_; }

 private:
  std::shared_ptr<SdlWindow> window_;
  std::uint64_t last_ = 0;  // performance counter at the start of the previous frame
};

}  // namespace stuntline
