// The drawing service: keeps the live cameras, lights, renderers, particle systems and
// animators, applies the animators' IK goals after the IK pass, and in the draw phase
// gathers the frame for the device, with the interface's draw list on top. Textures and
// models are read once from the content folders and kept (a model's images with them).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Service.hpp"
#include "platform/render/Model.hpp"
#include "platform/render/RenderDevice.hpp"
#include "platform/scene/ContentFolders.hpp"

namespace stuntline {

class Camera;
class DirectionalLight;
class MeshRenderer;
class ParticleSystem;
class Animator;

class RenderService : public Service, public ImageSource {
 public:
  RenderService(std::unique_ptr<RenderDevice> device, ContentFolders folders);

  RenderDevice& device() { return *device_; }
  // The primitive mesh of that name, made once.
  std::shared_ptr<const MeshData> primitive(const std::string& name);
  const PixelImage* image(const std::string& name) override;
  void release(const std::string& name) override;
  void prepare(const std::vector<std::string>& names) override;
  // The model at `relative` under the content folders, read once; throws ModelError (again
  // for each ask, with the same message) when it cannot be used.
  std::shared_ptr<const Model> model(const std::string& relative);
  // The same for a file already found in the content folders.
  std::shared_ptr<const Model> modelFile(const std::filesystem::path& file);
  // The camera the world is drawn from: the first live one, or null.
  Camera* mainCamera() const { return cameras_.empty() ? nullptr : cameras_.front(); }
  // Builds the frame the device would draw now (the draw phase does this and draws it);
  // the skinned models' joint matrices are brought up to date on the way.
  FrameScene gather(Engine& engine) const;
  void gather(Engine& engine, FrameScene& into) const;
  std::string screenshot(const std::filesystem::path& file) { return device_->screenshot(file); }

  void drawPhase(Engine& engine) override;

  void join(Camera& c) { cameras_.push_back(&c); }
  void leave(Camera& c) { std::erase(cameras_, &c); }
  void join(DirectionalLight& l) { lights_.push_back(&l); }
  void leave(DirectionalLight& l) { std::erase(lights_, &l); }
  void join(MeshRenderer& r) { renderers_.push_back(&r); }
  void leave(MeshRenderer& r) { std::erase(renderers_, &r); }
  void join(ParticleSystem& p) { particles_.push_back(&p); }
  void leave(ParticleSystem& p) { std::erase(particles_, &p); }
  void join(Animator& a) { animators_.push_back(&a); }
  void leave(Animator& a) { std::erase(animators_, &a); }

 private:
  std::unique_ptr<RenderDevice> device_;
  ContentFolders folders_;
  Log* log_ = nullptr;
  std::map<std::string, std::shared_ptr<const MeshData>> primitives_;
  std::map<std::string, std::shared_ptr<const PixelImage>> images_;  // null entry: failed, reported once
  std::map<std::string, std::shared_ptr<const Model>> models_;       // by file
  std::map<std::string, ModelError> modelFaults_;                    // by file
  FrameScene frame_;             // the draw phase's frame, kept so its lists keep their room
  const FrameScene emptyFrame_;  // what a device that draws nothing is handed
  // Live members (non-owning; each leaves before it goes), in the order they joined.
  std::vector<Camera*> cameras_;
  std::vector<DirectionalLight*> lights_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<ParticleSystem*> particles_;
  std::vector<Animator*> animators_;
};

}  // namespace stuntline
