// Drawing with OpenGL 3.3 core into the game window: sky, a shadow map from the sun,
// lit and textured meshes, soft particles, and the interface (flat and textured rects,
// text through SDL2_ttf with the DejaVu font). Each frame is drawn straight into the
// window; once screenshots are asked for, frames are drawn into an off-screen target and
// copied to the window, so that a screenshot reads the last whole frame.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/render/RenderDevice.hpp"

namespace stuntline {

class SdlWindow;

class GlRenderDevice : public RenderDevice {
 public:
  // The font is a TrueType file; a missing or unreadable one throws with its path.
  GlRenderDevice(std::shared_ptr<SdlWindow> window, std::filesystem::path font);
  ~GlRenderDevice() override;
  GlRenderDevice(const GlRenderDevice&) = delete;
  GlRenderDevice& operator=(const GlRenderDevice&) = delete;

  std::string_view name() const override { return "OpenGL"; }
  void draw(const FrameScene& frame, ImageSource& images) override;
  void keepFramesForScreenshots() override;
  std::string screenshot(const std::filesystem::path& file) override;

  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
};

}  // namespace stuntline
