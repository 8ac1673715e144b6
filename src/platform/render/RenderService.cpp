/*
 * Turns the live cameras, lights, renderers and particle systems into one frame and hands it to
 * the device, which asks back here for the textures it needs. Components join the service when
 * they become live and leave when dormant, and gathering walks those lists. Primitives, images and
 * models are cached by name or path, so renderers share them. Loading a model also files its
 * images in the image cache, which is how the device can fetch them by name like any other
 * texture.
 */
#include "platform/render/RenderService.hpp"

#include "core/SceneObject.hpp"
#include "platform/render/Animation.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParallelFor.hpp"
#include "platform/render/ParticleSystem.hpp"

namespace stuntline {

RenderService::RenderService(std::unique_ptr<RenderDevice> device, ContentFolders folders)
    : device_(std::move(device)), folders_(std::move(folders)) {}

std::shared_ptr<const MeshData> RenderService::primitive(const std::string& name) {
  // The first request for a name leaves a null slot here, which the next line fills; later callers
  // share that same mesh.
  auto& slot = primitives_[name];
  if (!slot) slot = std::make_shared<const MeshData>(makePrimitive(name));
  return slot;
}

const PixelImage* RenderService::image(const std::string& name) {
  if (auto it = images_.find(name); it != images_.end()) return it->second.get();
  // The slot is made before the read, so a texture that fails stays in the cache as null. Later
  // requests then return null at the lookup above, without reading or logging again.
  auto& slot = images_[name];
  try {
    slot = std::make_shared<const PixelImage>(isGeneratedImageName(name) ? generatedImage(name)
                                                                         : readImage(folders_.find(name)));
  } catch (const std::exception& e) {
    if (log_) log_->write(std::string("render: texture ") + name + " cannot be used: " + e.what());
  }
  return slot.get();
}

// A file's or generated image is made again if asked for; a model's images stay with the
// model (dropping the name here would free nothing and lose them for a later device).
void RenderService::release(const std::string& name) {
  // A null entry is kept on purpose of the check below: erasing it would make the next request
  // read and report the failed texture again.
  auto it = images_.find(name);
  if (it != images_.end() && it->second && !name.starts_with("model:")) images_.erase(it);
}

// The files among `names` not read yet are decoded side by side; a file that fails is
// left to image(), which reports it.
void RenderService::prepare(const std::vector<std::string>& names) {
  // Paths are looked up here on the calling thread, and names whose lookup throws are dropped from
  // the batch.
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (const auto& name : names) {
    if (images_.contains(name) || isGeneratedImageName(name) || name.starts_with("model:")) continue;
    try {
      files.emplace_back(name, folders_.find(name));
    } catch (const std::exception&) {
    }
  }
  // One slot per file, sized before the threads start: each item writes only its own slot, so no
  // lock is needed. The image cache itself is not touched until the parallel part is over.
  std::vector<std::shared_ptr<const PixelImage>> read(files.size());
  parallelFor(files.size(), [&](std::size_t i) {
    try {
      read[i] = std::make_shared<const PixelImage>(readImage(files[i].second));
    } catch (const std::exception&) {
    }
  });
  for (std::size_t i = 0; i < files.size(); ++i)
    if (read[i]) images_[files[i].first] = std::move(read[i]);
}

std::shared_ptr<const Model> RenderService::model(const std::string& relative) {
  // The path is normalised after the check so that spellings of one file share a cache entry:
  // "a/../b" becomes "b".
  if (!ContentFolders::staysInside(relative)) throw ModelError(relative, "is not a path inside content/");
  return modelFile(folders_.find(std::filesystem::path(relative).lexically_normal()));
}

std::shared_ptr<const Model> RenderService::modelFile(const std::filesystem::path& file) {
  const std::string key = file.string();
  if (auto it = models_.find(key); it != models_.end()) return it->second;
  // A file that failed with a ModelError throws the same error again without being read a second
  // time. Other exceptions are not remembered, so those loads are tried anew.
  if (auto it = modelFaults_.find(key); it != modelFaults_.end()) throw it->second;
  try {
    auto m = std::make_shared<const Model>(loadModel(file, folders_));
    // The cache shares ownership of these pixels with the model, and an entry already under the
    // same name is replaced.
    for (std::size_t i = 0; i < m->images.size(); ++i) images_[m->imageName(i)] = m->images[i];
    models_.emplace(key, m);
    return m;
  } catch (const ModelError& e) {
    modelFaults_.emplace(key, e);
    throw;
  }
}

FrameScene RenderService::gather(Engine& engine) const {
  FrameScene f;
  gather(engine, f);
  return f;
}

void RenderService::gather(Engine&, FrameScene& f) const {
  // The frame is reused between calls, so its lists are emptied here. Camera and light values are
  // not reset: without a camera or light they keep what they held before, and the two flags tell
  // whether they count.
  f.hasCamera = false;
  f.hasLight = false;
  f.meshes.clear();
  f.particles.clear();
  f.interface = nullptr;
  if (const Camera* cam = mainCamera()) {
    f.hasCamera = true;
    f.cameraPosition = cam->transform().position();
    f.cameraRotation = cam->transform().rotation();
    f.fieldOfView = cam->fieldOfView;
    f.nearClip = cam->nearClip;
    f.farClip = cam->farClip;
    f.skyTop = cam->skyTop;
    f.skyHorizon = cam->skyHorizon;
    f.fogStart = cam->fogStart;
    f.fogEnd = cam->fogEnd;
  }
  // Only the light at the front of the list is used. Intensity scales its colour but not the
  // ambient: 0.5 red at intensity 2 becomes 1.
  if (!lights_.empty()) {
    const DirectionalLight& l = *lights_.front();
    f.hasLight = true;
    f.lightDirection = l.transform().forward();
    f.lightColor = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1};
    f.ambient = l.ambient;
    f.shadows = l.shadows;
  }
  for (MeshRenderer* r : renderers_) {
    if (ModelInstance* m = r->model()) {
      m->poseSkins();
      // Marks where this model's items begin, because one model can add several. If 5 items are
      // there and it adds 3, the loop below sets the shadow flag on items 5 to 7 and leaves
      // earlier renderers' items alone.
      const std::size_t from = f.meshes.size();
      m->gather(f.meshes, r->material(), r->castShadows());
      for (std::size_t i = from; i < f.meshes.size(); ++i) f.meshes[i].receiveShadows = r->receiveShadows();
      continue;
    }
    if (!r->mesh() || r->mesh()->indices.empty()) continue;
    f.meshes.push_back({r->mesh(), r->transform().localToWorld(), r->material().color(),
                        r->material().mainTexture(), r->castShadows()});
    f.meshes.back().tiling = r->tiling();
    f.meshes.back().receiveShadows = r->receiveShadows();
  }
  for (const ParticleSystem* p : particles_) {
    for (const Particle& q : p->particles()) {
      // Share of the life already spent: age 0.5 of lifetime 2 gives 0.25, which leaves 75% of the
      // alpha. A lifetime of zero counts as fully spent, so the particle is transparent and
      // nothing is divided by zero.
      const float life = q.lifetime > 0 ? q.age / q.lifetime : 1;
      Color c = p->color;
      c.a *= 1 - life;
      f.particles.push_back({q.position, q.size, c});
    }
  }
}

// IK goals are applied before either early return, so the poses they set do not depend on whether
// the frame is shown or the device draws.
void RenderService::drawPhase(Engine& engine) {
  // image() reports through this pointer, so it has to be set before the device starts asking for
  // textures.
  log_ = &engine.log();
  for (Animator* a : animators_) engine.guarded(*a, "IK goals", [&] { a->applyIk(); });
  // A frame run unseen is not drawn: the window shows the last one drawn until the next.
  if (!engine.frameShown()) return;
  if (!device_->drawsFrames()) {
    // Nothing will be drawn: hand over the empty frame without gathering the scene.
    device_->draw(emptyFrame_, *this);
    return;
  }
  gather(engine, frame_);
  // Must follow gather(), which clears this pointer.
  if (auto* ui = engine.service<UiDrawSource>()) frame_.interface = &ui->drawList();
  device_->draw(frame_, *this);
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

// Loading the model here also fills the service's cache, so onCreate() does not read the file
// again. A ModelError becomes a fault on the field; other exceptions pass through to the caller.
std::optional<FieldFault> MeshRenderer::validate() const {
  if (model_.empty()) {
    if (!node_.empty()) return FieldFault{"node", "a node is drawn from a model; this renderer has none"};
    return std::nullopt;
  }
  auto* r = engine().service<RenderService>();
  if (!r) return std::nullopt;  // nothing draws here; onCreate says so
  std::shared_ptr<const Model> m;
  try {
    m = r->model(model_.path);
  } catch (const ModelError& e) {
    return FieldFault{"model", e.what()};
  }
  if (std::string why = ModelInstance::problem(*m, node_); !why.empty()) return FieldFault{"node", why};
  return std::nullopt;
}

Handle<SceneObject> MeshRenderer::modelNode(std::string_view name) const {
  return instance_ ? instance_->node(name) : Handle<SceneObject>{};
}

// A model takes precedence over the mesh name, which is then not even checked. Ribbons and banks
// are built from this renderer's own points and so are not shared, while primitives come from the
// service's cache. Without a service a primitive is built locally, but a model cannot be loaded
// and throws.
void MeshRenderer::onCreate() {
  material_.setColor(color_);
  if (!texture_.empty()) material_.setTexture(kMainTexture, texture_.path);
  if (!model_.empty()) {
    auto* r = engine().service<RenderService>();
    if (!r) throw std::runtime_error("model " + model_.path + " needs the drawing service");
    instance_ = std::make_unique<ModelInstance>(engine(), object(), r->model(model_.path), node_);
  } else if (mesh_ == "ribbon") {
    meshData_ = std::make_shared<const MeshData>(makeRibbon(points_, width_, depth_));
  } else if (mesh_ == "bank") {
    meshData_ = std::make_shared<const MeshData>(makeBank(points_, width_, depth_));
  } else if (isPrimitiveName(mesh_)) {
    if (auto* r = engine().service<RenderService>())
      meshData_ = r->primitive(mesh_);
    else
      meshData_ = std::make_shared<const MeshData>(makePrimitive(mesh_));
  } else {
    throw std::runtime_error("mesh '" + mesh_ +
                             "' is not box, cylinder, sphere, capsule, quad, ribbon or bank");
  }
}
void MeshRenderer::setModel(const AssetPath& model) {
  if (model.path == model_.path && instance_) return;
  auto* r = engine().service<RenderService>();
  if (!r) throw std::runtime_error("model " + model.path + " needs the drawing service");
  auto file = r->model(model.path);  // a file that cannot be read leaves the old model drawn
  // The node name stays the same across the change, so the new file has to suit it too. This is
  // checked before the old instance is released: on a mismatch the old model stays in place.
  if (std::string why = ModelInstance::problem(*file, node_); !why.empty()) throw std::runtime_error(why);
  if (instance_) instance_->release(engine());
  instance_ = std::make_unique<ModelInstance>(engine(), object(), std::move(file), node_);
  model_ = model;
}

void MeshRenderer::onBecameLive() {
  if (auto* r = engine().service<RenderService>()) r->join(*this);
}
void MeshRenderer::onBecameDormant() {
  if (auto* r = engine().service<RenderService>()) r->leave(*this);
}
void MeshRenderer::onDestroying() {
  // The node objects go with this object; a renderer removed on its own takes them along.
  if (instance_ && !object().markedForDestroy()) instance_->release(engine());
}

}  // namespace stuntline
