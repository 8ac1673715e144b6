// What a frame hands the drawing device: the camera, sky and sun, the meshes with their
// world matrices and materials, the particles, and the interface draw list on top. The
// OpenGL device draws it in the window; the null device only counts it.
#pragma once

#include <filesystem>
#include <glm/mat4x3.hpp>
#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/PixelImage.hpp"
#include "platform/ui/DrawList.hpp"

namespace stuntline {

struct FrameScene {
  // The strings and joint matrices an item points to belong to the renderer that gave
  // it and stay put until the frame is drawn.
  struct MeshItem {
    std::shared_ptr<const MeshData> mesh;
    glm::mat4 model{1};
    Color color;
    std::string_view texture;  // empty: flat colour
    bool castShadows = true;
    // A skinned mesh: the matrices that take each joint from its bind pose to where it is
    // now, in mesh space (a vertex moves by its weighted sum of them); null for a rigid mesh.
    const glm::mat4x3* joints = nullptr;
    std::size_t jointCount = 0;
    // Metres per repeat of the texture projected on the object's own surface; 0: the
    // mesh's own texture coordinates.
    float tiling = 0;
    // Whether the sun's shadow is looked up on it (scenery and the track's bank, far from
    // anything that casts one on them, skip the cost).
    bool receiveShadows = true;
  };
  struct ParticleItem {
    Vec3 position;
    float size;
    Color color;
  };
  bool hasCamera = false;
  Vec3 cameraPosition{0, 0, -10};
  Quat cameraRotation = kIdentityRotation;
  float fieldOfView = 60, nearClip = 0.3f, farClip = 1000;
  Color skyTop{0.23f, 0.45f, 0.78f, 1}, skyHorizon{0.78f, 0.87f, 0.95f, 1};
  // Haze towards the horizon, in the horizon's colour: none nearer than fogStart, nearly
  // whole at fogEnd (metres from the camera).
  float fogStart = 60, fogEnd = 700;
  bool hasLight = false;
  Vec3 lightDirection{0.3f, -1, 0.4f};  // the way the light travels
  Color lightColor{1, 1, 1, 1}, ambient{0.4f, 0.4f, 0.45f, 1};
  bool shadows = true;
  std::vector<MeshItem> meshes;
  std::vector<ParticleItem> particles;
  const DrawList* interface = nullptr;
};

// Gives the device the pixels of a texture by name (content path or "generated:NAME").
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Null when the texture cannot be had (already reported in the log).
  virtual const PixelImage* image(const std::string& name) = 0;
  // The device has its own copy of that texture now: the source may let the pixels go
  // (asked for again, it reads them again).
  virtual void release(const std::string& /*name*/) {}
  // Textures the device is about to ask for, several at once (a scene just loaded): a
  // source may read them side by side now instead of one by one as they are asked for.
  virtual void prepare(const std::vector<std::string>& /*names*/) {}
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual std::string_view name() const = 0;
  // False for a device that draws nothing: the service then gathers no frame for it.
  virtual bool drawsFrames() const { return true; }
  virtual void draw(const FrameScene& frame, ImageSource& images) = 0;
  // From now on, keep each frame where a screenshot can read it (a window device draws
  // straight to the screen until asked).
  virtual void keepFramesForScreenshots() {}
  // Writes the last frame drawn as a PNG; returns an empty string or why it could not.
  virtual std::string screenshot(const std::filesystem::path& file) = 0;
};

// Headless drawing: nothing is drawn and no frame is gathered for it (skinning included);
// it only counts the frames it was asked to draw.
class NullRenderDevice : public RenderDevice {
 public:
  std::string_view name() const override { return "null"; }
  bool drawsFrames() const override { return false; }
  void draw(const FrameScene&, ImageSource&) override { ++frames; }
  std::string screenshot(const std::filesystem::path&) override {
    return "screenshots need a window run; this run is headless (drop --headless)";
  }
  std::size_t frames = 0;
};

}  // namespace stuntline
