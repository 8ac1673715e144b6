// The engine core: owns the scene objects, the clock, the log, the random source and the
// services, and runs the frame:
//   1 input            services' inputPhase (pointer events run button handlers)
//   2 network          services' networkPhase
//   3 first frame      onFirstFrame of every live component that has not had it
//   4 physics          for each whole fixed step: onPhysicsStep, then services' physicsStep
//   5 tick             onTick of every live component, in creation order
//   6 sequences        timed sequences whose wait is over resume
//   7 late work        onLateWork, services' latePhase, then onIkPass
//   8 interface, draw  onInterfacePass, services' drawPhase
//   9 end of frame     deferred destroys, then services' endOfFrame (scene loads)
// The frame clock may ask for frames to be run unseen before a frame that is shown (a
// recorded ride run through fast): they run every phase, but frameShown() is false in them,
// so nothing of them is drawn.
// An exception escaping a hook is logged with the component and the hook; the frame goes on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Component.hpp"
#include "core/FrameClock.hpp"
#include "core/Layers.hpp"
#include "core/Log.hpp"
#include "core/Preferences.hpp"
#include "core/Random.hpp"
#include "core/SceneObject.hpp"
#include "core/Service.hpp"
#include "core/StateStore.hpp"
#include "core/Statics.hpp"
#include "core/Time.hpp"

namespace stuntline {

class Engine {
 public:
  // A frame never advances game time or physics by more than this.
  static constexpr double kMaxFrameSeconds = 0.25;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Log& log() { return log_; }
  const Log& log() const { return log_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Statics& statics() { return statics_; }
  // The engine's value of the per-run state T (made on first use); see StateStore.
  template <class T>
  T& state() {
    return states_.get<T>();
  }
  template <class T>
  T* findState() const {
    return states_.find<T>();
  }
  LayerTable& layers() { return layers_; }
  const LayerTable& layers() const { return layers_; }

  PreferenceStore& preferences();
  void setPreferences(std::shared_ptr<PreferenceStore> store) { preferences_ = std::move(store); }

  // --- services ----------------------------------------------------------------------
  // Services stay until the engine goes. One added during a frame (from a hook, or from
  // another service's phase) is found by service() at once and takes part in the phases
  // from the next frame on, so that it only ever sees whole frames.
  template <class S>
  S& addService(std::shared_ptr<S> service) {
    S& ref = *service;
    servicesByType_[std::type_index(typeid(S))] = service.get();
    services_.push_back(std::move(service));
    return ref;
  }
  // The service of type S, or the first service that also offers the interface S.
  template <class S>
  S* service() const {
    auto it = servicesByType_.find(std::type_index(typeid(S)));
    if (it != servicesByType_.end()) return dynamic_cast<S*>(it->second);
    for (const auto& s : services_)
      if (auto* offered = dynamic_cast<S*>(s.get())) return offered;
    return nullptr;
  }

  // --- objects -----------------------------------------------------------------------
  Handle<SceneObject> createObject(std::string name, SceneObject* parent = nullptr);
  // Asks for the object (and its children) to be destroyed at the end of the frame.
  void destroy(SceneObject& object);
  void destroy(Component& component);
  // Frees everything asked for so far now (scene loads do this before loading).
  void flushDestroys();
  // Frees the object now, without waiting for the end of the frame (a failed load's
  // leftovers, which no other component has seen yet).
  void discardNow(SceneObject& object);

  const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
  // Active objects only, in hierarchy order.
  Handle<SceneObject> findByName(std::string_view name) const;
  Handle<SceneObject> findByTag(std::string_view tag) const;
  // Active objects with the tag, in creation order.
  std::vector<Handle<SceneObject>> findAllByTag(std::string_view tag) const;
  // By path from a root ("MainParent/HomePanel/Play"), active or not; empty if none.
  Handle<SceneObject> findByPath(std::string_view path) const;
  // Changes whenever an object or a component is made, asked to be destroyed, freed or
  // moved in the hierarchy, so that a list gathered from the scene (the ride hash's bodies)
  // can be kept until the scene's shape changes.
  std::uint64_t structureVersion() const { return structureVersion_; }

  // While one of these lives, creation hooks wait; they run in order when the outermost
  // ends. Scene loading fills every field before any creation hook runs.
  class CreationBatch {
   public:
    explicit CreationBatch(Engine& engine) : engine_(engine) { ++engine_.creationBatchDepth_; }
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    Engine& engine_;
  };

  // --- the frame ---------------------------------------------------------------------
  // Runs one shown frame of `realSeconds` unscaled time, after the frames the frame clock
  // asks to run unseen first (each of the target frame time).
  void runFrame(double realSeconds);
  // Runs one frame of the target frame time (headless pacing).
  void runFrame() { runFrame(time_.targetFrameSeconds()); }
  // The run's frame clock (see FrameClock.hpp); none: frames run the real seconds given.
  void setFrameClock(std::shared_ptr<FrameClock> clock) { frameClock_ = std::move(clock); }
  // Game time carried to the next frame's physics (less than one fixed step). A replay
  // starts from the carry its recording started from.
  double physicsCarry() const { return time_.physicsAccumulator_; }
  void setPhysicsCarry(double seconds) { time_.physicsAccumulator_ = seconds; }
  // False while a frame runs unseen: drawing skips it.
  bool frameShown() const { return frameShown_; }
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  std::size_t runningSequenceCount() const;
  std::size_t liveComponentCount() const;

  // Runs a hook, logging instead of propagating what it throws.
  template <class F>
  void guarded(Component& c, std::string_view hook, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      reportHookError(c, hook, e.what());
    }
  }
  void reportHookError(const Component& c, std::string_view hook, std::string_view what);

 private:
  friend class Component;
  friend class SceneObject;

  struct RunningSequence {
    Sequence sequence;
    Component* owner = nullptr;
    std::string name;
    std::uint64_t waitFrame = 0;
    double waitStart = 0;
    bool stopped = false;
  };

  void registerComponent(Component& c);
  // Brings the component's creation and live state in line with its object's activity.
  void refresh(Component& c);
  void refreshAll(std::vector<Component*>& changed);
  void startSequence(Component& owner, Sequence sequence, std::string name);
  void stopSequences(const Component& owner, std::string_view name = {});
  // Runs the sequence to its next wait; false when it is over.
  bool advance(RunningSequence& s);
  bool waitOver(const RunningSequence& s) const;
  void runOneFrame(double realSeconds);
  void runFirstFrames();
  void runPhysics();
  // Calls `call` for each live component declaring the hook `bit`, in creation order; those
  // added during the pass wait for the next one.
  template <class F>
  void eachWithHook(std::uint8_t bit, std::string_view hook, F&& call);
  void runSequences();
  void compactSequences();
  // Calls f with each service taking part in this frame, by index: a phase may add
  // services, and the list may move while it is walked.
  template <class F>
  void eachFrameService(F&& f) {
    for (std::size_t i = 0; i < frameServiceCount_; ++i) f(*services_[i]);
  }
  void markDestroyed(SceneObject& o);
  void dropDestroyedFromLists();
  void free(SceneObject& o);
  void detach(SceneObject& o);

  Log log_;
  Time time_;
  Random random_;
  Statics statics_;
  StateStore states_;
  LayerTable layers_;
  std::shared_ptr<PreferenceStore> preferences_;
  std::shared_ptr<FrameClock> frameClock_;

  std::vector<std::shared_ptr<Service>> services_;
  std::unordered_map<std::type_index, Service*> servicesByType_;
  std::size_t frameServiceCount_ = 0;  // the services there when the frame began

  std::vector<std::shared_ptr<SceneObject>> roots_;
  std::vector<Component*> ordered_;  // every component, creation order (non-owning)
  // Per frame hook, the components that declare it, in creation order (non-owning), so a
  // phase walks only those it calls. Indexed by the bit's position in Component::FrameHook.
  static constexpr std::size_t kFrameHookCount = 5;
  std::array<std::vector<Component*>, kFrameHookCount> byHook_;
  std::vector<Component*> pendingFirstFrame_;
  std::vector<Component*> pendingCreation_;
  std::vector<std::shared_ptr<SceneObject>> destroyObjects_;
  std::vector<std::shared_ptr<Component>> destroyComponents_;
  std::vector<std::unique_ptr<RunningSequence>> sequences_;
  std::uint64_t nextOrder_ = 1;
  std::uint64_t structureVersion_ = 0;
  int creationBatchDepth_ = 0;
  bool orderedDirty_ = false;
  bool quitRequested_ = false;
  bool frameShown_ = true;
};

}  // namespace stuntline
