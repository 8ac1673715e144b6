/*
 * Connects drawing to a game in one call: it registers component types, picks a device and link
 * opener for the kind of run, adds the render service to the engine and hooks file checks into the
 * content. It has to run before scenes create their components, because a renderer with a model
 * throws in onCreate() when the service is absent.
 */
#include "platform/render/RenderModule.hpp"

#include "platform/render/Animation.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GlRenderDevice.hpp"
#include "platform/render/LinkOpener.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderService.hpp"
#include "platform/render/SdlWindow.hpp"
#include "platform/render/SideFollow.hpp"
#include "platform/render/SmoothFollow.hpp"
#include "platform/render/TimelinePlayer.hpp"

namespace stuntline {

std::shared_ptr<WindowRunner> installRender(Engine& engine, ComponentRegistry& registry, Content& content,
                                            bool headless) {
  registry.add<Camera>()
      .add<DirectionalLight>()
      .add<MeshRenderer>()
      .add<SmoothFollow>()
      .add<SideFollow>()
      .add<ParticleSystem>()
      .add<AnimationClip>()
      .add<LegacyAnimation>()
      .add<Animator>()
      .add<TimelinePlayer>();
  // Only the header is looked at here; the pixels are decoded when the texture is first asked for.
  for (const char* ext : {".png", ".jpg", ".jpeg"})
    content.addAssetCheck(ext, [](const std::filesystem::path& file) { checkImage(file); });
  std::shared_ptr<WindowRunner> runner;
  std::shared_ptr<RenderService> service;
  if (headless) {
    service = std::make_shared<RenderService>(std::make_unique<NullRenderDevice>(), content.folders());
    engine.addService<LinkOpener>(std::make_shared<LoggedLinkOpener>(engine.log()));
  } else {
    // The device that draws and the runner that drives the frames are given this same window.
    auto window = std::make_shared<SdlWindow>(1280, 720, "Stuntline");
    engine.addService<LinkOpener>(std::make_shared<SystemLinkOpener>(engine.log()));
    service = std::make_shared<RenderService>(
        std::make_unique<GlRenderDevice>(window, GlRenderDevice::kDefaultFont), content.folders());
    runner = std::make_shared<WindowRunner>(window);
  }
  engine.addService(service);
  // A model is read whole when a scene names it, into the service's cache, so a broken one
  // stops the load and a good one is read once.
  const std::weak_ptr<RenderService> models = service;
  for (const char* ext : {".gltf", ".glb"})
    content.addAssetCheck(ext, [models, folders = content.folders()](const std::filesystem::path& file) {
      try {
        if (auto s = models.lock())
          s->modelFile(file);
        else
          loadModel(file, folders);
      } catch (const ModelError& e) {
        throw std::runtime_error(e.reason());
      }
    });
  return runner;
}

}  // namespace stuntline
