/*
 * Opens the window and its OpenGL context through SDL, then serves size queries, fullscreen
 * switching and buffer swaps on them. The constructor runs in a fixed order: video subsystem,
 * context attributes, window, context. A step that fails throws, and whatever was already opened
 * is closed again by its owning member.
 */
#include "platform/render/SdlWindow.hpp"

#include <SDL2/SDL.h>

#include <stdexcept>

namespace stuntline {

namespace {
[[noreturn]] void fail(const std::string& what) {
  // SDL's error text is read here, before unwinding runs the closers, whose own SDL calls could
  // replace it.
  throw std::runtime_error(what + ": " + SDL_GetError() +
                           "\nTo play without a window, run headless: stuntline --headless --drive FILE");
}
}  // namespace

SdlWindow::SdlVideo::SdlVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fail("no video could be opened");
}
SdlWindow::SdlVideo::~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

void SdlWindow::WindowCloser::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void SdlWindow::ContextCloser::operator()(void* c) const { SDL_GL_DeleteContext(c); }

SdlWindow::SdlWindow(int width, int height, const std::string& title) {
#ifdef __EMSCRIPTEN__
  // The browser's WebGL 2: OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // Attributes count only for windows and contexts created afterwards, so they are all set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) fail("the window could not be opened");
  context_.reset(SDL_GL_CreateContext(window_.get()));
  if (!context_) fail("no OpenGL 3.3 core context");
  // Frames are paced by the game to its target frame rate, not by the display.
  SDL_GL_SetSwapInterval(0);
}

// Members go in reverse order of declaration: the context first, then its window, and the video
// subsystem last.
SdlWindow::~SdlWindow() = default;

glm::ivec2 SdlWindow::drawableSize() const {
  int w = 0, h = 0;
  // In pixels, which on a high-DPI display can be more than the window's size in screen
  // coordinates.
  SDL_GL_GetDrawableSize(window_.get(), &w, &h);
  return {w, h};
}

void SdlWindow::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_.get()); }

}  // namespace stuntline
