/*
 * Drives one frame from SDL's performance counter: events first, then the engine with the measured
 * delta, then the buffer swap and the wait. The time spent includes all of these, so the delay
 * covers only what is left.
 */
#include "platform/render/WindowRunner.hpp"

#include <SDL2/SDL.h>

#include "platform/input/SdlEventSink.hpp"
#include "platform/render/SdlWindow.hpp"

namespace stuntline {

WindowRunner::WindowRunner(std::shared_ptr<SdlWindow> window) : window_(std::move(window)) {}

void WindowRunner::frame(Engine& engine) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const std::uint64_t start = SDL_GetPerformanceCounter();
  const double target = engine.time().targetFrameSeconds();
  // The first frame has no predecessor, so it is given the target frame time.
  const double delta = last_ ? static_cast<double>(start - last_) / freq : target;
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

  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
  // The cast drops the fraction: 5.7 ms left asks for a delay of 5 ms.
  if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000));
}

}  // namespace stuntline
