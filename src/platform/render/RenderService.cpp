#include "platform/render/RenderService.hpp"

#include "core/SceneObject.hpp"
#include "platform/render/Animation.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"

namespace stuntline {

RenderService::RenderService(std::unique_ptr<RenderDevice> device, ContentFolders folders)
    : device_(std::move(device)), folders_(std::move(folders)) {}

std::shared_ptr<const MeshData> RenderService::primitive(const std::string& name) {
  auto& slot = primitives_[name];
  if (!slot) slot = std::make_shared<const MeshData>(makePrimitive(name));
  return slot;
}

const PixelImage* RenderService::image(const std::string& name) {
  if (auto it = images_.find(name); it != images_.end()) return it->second.get();
  auto& slot = images_[name];
  try {
    slot = std::make_unique<PixelImage>(isGeneratedImageName(name) ? generatedImage(name)
                                                                   : readImage(folders_.find(name)));
  } catch (const std::exception& e) {
    if (log_) log_->write(std::string("render: texture ") + name + " cannot be used: " + e.what());
  }
  return slot.get();
}

FrameScene RenderService::gather(Engine&) const {
  FrameScene f;
  if (const Camera* cam = mainCamera()) {
    f.hasCamera = true;
    f.cameraPosition = cam->transform().position();
    f.cameraRotation = cam->transform().rotation();
    f.fieldOfView = cam->fieldOfView;
    f.nearClip = cam->nearClip;
    f.farClip = cam->farClip;
    f.skyTop = cam->skyTop;
    f.skyHorizon = cam->skyHorizon;
  }
  if (!lights_.empty()) {
    const DirectionalLight& l = *lights_.front();
    f.hasLight = true;
    f.lightDirection = l.transform().forward();
    f.lightColor = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1};
    f.ambient = l.ambient;
    f.shadows = l.shadows;
  }
  f.meshes.reserve(renderers_.size());
  for (const MeshRenderer* r : renderers_) {
    if (!r->mesh() || r->mesh()->indices.empty()) continue;
    f.meshes.push_back({r->mesh(), r->transform().localToWorld(), r->material().color(),
                        r->material().mainTexture(), r->castShadows()});
  }
  for (const ParticleSystem* p : particles_) {
    for (const Particle& q : p->particles()) {
      const float life = q.lifetime > 0 ? q.age / q.lifetime : 1;
      Color c = p->color;
      c.a *= 1 - life;
      f.particles.push_back({q.position, q.size, c});
    }
  }
  return f;
}

void RenderService::drawPhase(Engine& engine) {
  log_ = &engine.log();
  for (Animator* a : animators_) engine.guarded(*a, "IK goals", [&] { a->applyIk(); });
  FrameScene frame = gather(engine);
  if (auto* ui = engine.service<UiDrawSource>()) frame.interface = &ui->drawList();
  device_->draw(frame, *this);
}

CameraView Camera::view() const { return {transform().position(), transform().rotation(), fieldOfView}; }

// --- joining ----------------------------------------------------------------------------

void Camera::onBecameLive() {
  if (auto* r = engine().service<RenderService>()) r->join(*this);
}
void Camera::onBecameDormant() {
  if (auto* r = engine().service<RenderService>()) r->leave(*this);
}
void DirectionalLight::onBecameLive() {
  if (auto* r = engine().service<RenderService>()) r->join(*this);
}
void DirectionalLight::onBecameDormant() {
  if (auto* r = engine().service<RenderService>()) r->leave(*this);
}

void MeshRenderer::onCreate() {
  material_.setColor(color_);
  if (!texture_.empty()) material_.setTexture(kMainTexture, texture_.path);
  if (mesh_ == "ribbon") {
    meshData_ = std::make_shared<const MeshData>(makeRibbon(points_, width_));
  } else if (isPrimitiveName(mesh_)) {
    if (auto* r = engine().service<RenderService>())
      meshData_ = r->primitive(mesh_);
    else
      meshData_ = std::make_shared<const MeshData>(makePrimitive(mesh_));
  } else {
    throw std::runtime_error("mesh '" + mesh_ + "' is not box, cylinder, sphere, capsule, quad or ribbon");
  }
}
void MeshRenderer::onBecameLive() {
  if (auto* r = engine().service<RenderService>()) r->join(*this);
}
void MeshRenderer::onBecameDormant() {
  if (auto* r = engine().service<RenderService>()) r->leave(*this);
}

}  // namespace stuntline
