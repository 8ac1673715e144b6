#include "platform/render/WindowRunner.hpp"

#include <SDL2/SDL.h>

#include <thread>

#include "platform/input/SdlEventSink.hpp"
#include "platform/render/SdlWindow.hpp"

namespace stuntline {

namespace {
// How long before a deadline the sleep hands over to spinning: more than the sleep's
// usual overshoot, little enough to cost next to nothing.
constexpr auto kSpin = std::chrono::microseconds(300);
}  // namespace

WindowRunner::WindowRunner(std::shared_ptr<SdlWindow> window) : window_(std::move(window)) {}

void waitUntil(WindowRunner::Clock::time_point deadline) {
  if (WindowRunner::Clock::now() + kSpin < deadline) std::this_thread::sleep_until(deadline - kSpin);
  while (WindowRunner::Clock::now() < deadline) std::this_thread::yield();
}

WindowRunner::Clock::time_point nextDeadline(WindowRunner::Clock::time_point previous,
                                             WindowRunner::Clock::time_point now,
                                             WindowRunner::Clock::duration period) {
  const auto next = previous + period;
  return next + period < now ? now : next;
}

void WindowRunner::frame(Engine& engine) {
  const Clock::time_point start = Clock::now();
  const double target = engine.time().targetFrameSeconds();
  const double delta = unpaced_ || last_ == Clock::time_point{}
                           ? target
                           : std::chrono::duration<double>(start - last_).count();
  last_ = start;

  SdlEventSink* sink = engine.service<SdlEventSink>();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) engine.requestQuit();
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window_->toggleFullscreen();
    if (sink) sink->handleSdlEvent(e);
  }
  engine.runFrame(delta);
  window_->swap();
#ifdef __EMSCRIPTEN__
  return;  // the browser calls each frame on its own display beat; a wait would stall the page
#endif
  if (unpaced_) return;

  // The target read after the frame: a frame may have changed it (a level asks for its own).
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(engine.time().targetFrameSeconds()));
  deadline_ =
      deadline_ == Clock::time_point{} ? start + period : nextDeadline(deadline_, Clock::now(), period);
  waitUntil(deadline_);
}

}  // namespace stuntline
