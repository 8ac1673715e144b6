// The game window: SDL2 with an OpenGL 3.3 core context, landscape 1280 x 720 by
// default, resizable, with a fullscreen toggle. SDL types stay inside the .cpp.
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace stuntline {

class SdlWindow {
 public:
  // Throws std::runtime_error (with SDL's reason and how to run headless) when no window
  // or context can be had.
  SdlWindow(int width, int height, const std::string& title);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* handle() const { return window_.get(); }
  glm::ivec2 drawableSize() const;
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  void swap();

 private:
  struct WindowCloser {
    void operator()(SDL_Window* w) const;
  };
  struct ContextCloser {
    void operator()(void* c) const;
  };
  struct SdlVideo {  // SDL's video subsystem, up for as long as the window
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
  };
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowCloser> window_;
  std::unique_ptr<void, ContextCloser> context_;
  bool fullscreen_ = false;
};

}  // namespace stuntline
