#include "platform/render/RenderModule.hpp"

#include "platform/render/Animation.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GlRenderDevice.hpp"
#include "platform/render/LinkOpener.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderService.hpp"
#include "platform/render/SdlWindow.hpp"
#include "platform/render/SmoothFollow.hpp"
#include "platform/render/TimelinePlayer.hpp"

namespace stuntline {

std::shared_ptr<WindowRunner> installRender(Engine& engine, ComponentRegistry& registry, Content& content,
                                            bool headless) {
  registry.add<Camera>()
      .add<DirectionalLight>()
      .add<MeshRenderer>()
      .add<SmoothFollow>()
      .add<ParticleSystem>()
      .add<AnimationClip>()
      .add<LegacyAnimation>()
      .add<Animator>()
      .add<TimelinePlayer>();
  for (const char* ext : {".png", ".jpg", ".jpeg"})
    content.addAssetCheck(ext, [](const std::filesystem::path& file) { checkImage(file); });
  if (headless) {
    engine.addService(
        std::make_shared<RenderService>(std::make_unique<NullRenderDevice>(), content.folders()));
    engine.addService<LinkOpener>(std::make_shared<LoggedLinkOpener>(engine.log()));
    return nullptr;
  }
  auto window = std::make_shared<SdlWindow>(1280, 720, "Stuntline");
  engine.addService<LinkOpener>(std::make_shared<SystemLinkOpener>(engine.log()));
  engine.addService(std::make_shared<RenderService>(
      std::make_unique<GlRenderDevice>(window, GlRenderDevice::kDefaultFont), content.folders()));
  return std::make_shared<WindowRunner>(window);
}

}  // namespace stuntline
