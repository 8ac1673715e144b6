// Script components: the game logic attached to scene objects. The engine calls their
// hooks in the phases of the frame (see Engine.hpp); a component overrides the hooks it
// needs. The engine skips the per-frame hooks a component's type leaves as they are here,
// when the component is made with its type at hand (addComponent, the registry).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Contact.hpp"
#include "core/Handle.hpp"
#include "core/Sequence.hpp"

namespace stuntline {

class Engine;
class SceneObject;
class Transform;

class Component : public std::enable_shared_from_this<Component> {
 public:
  static constexpr std::string_view kTypeName = "Component";

  // The per-frame hooks, as bits.
  enum FrameHook : std::uint8_t {
    kTickHook = 1,
    kPhysicsHook = 2,
    kInterfaceHook = 4,
    kIkHook = 8,
    kLateHook = 16
  };

  // Makes a T that the engine calls only for the per-frame hooks T (or a class between T
  // and Component) declares. Components made any other way get every hook called.
  template <class T, class... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    static_cast<Component&>(*c).hooks_ = frameHooksOf<T>();
    return c;
  }
  bool runsFrameHook(FrameHook hook) const { return (hooks_ & hook) != 0; }

  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  std::string_view typeName() const { return typeName_; }
  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // For loaders: the enabled flag a component starts with, before it joins an object.
  void setEnabledBeforeAttach(bool enabled) { enabled_ = enabled; }
  // Enabled, created and on an object active in hierarchy.
  bool isLive() const { return live_; }
  bool markedForDestroy() const { return destroyed_; }

  Handle<Component> handle() { return Handle<Component>(shared_from_this()); }
  template <class T>
  Handle<T> handleAs() {
    return Handle<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
  }

  // Starts a timed sequence owned by this component; it runs at once up to its first wait.
  void startSequence(Sequence sequence, std::string name = {});
  // Starts a sequence this component offers by name; false (and a log line) if none.
  bool startSequence(std::string_view name);
  void stopSequence(std::string_view name);
  void stopAllSequences();

  // --- hooks -------------------------------------------------------------------------
  // Runs once, at once when the component is added to (or loaded onto) an active object,
  // else when its object first becomes active.
  virtual void onCreate() {}
  // Runs once before the component's first physics step or frame tick.
  virtual void onFirstFrame() {}
  virtual void onTick() {}
  virtual void onPhysicsStep() {}
  virtual void onTriggerEntry(const Contact&) {}
  virtual void onTriggerExit(const Contact&) {}
  virtual void onCollisionEntry(const Contact&) {}
  virtual void onInterfacePass() {}
  virtual void onIkPass() {}

  // Engine-side hooks for platform components (camera follow, tweens, bodies, widgets).
  // Late work runs after the timed sequences, before the interface pass.
  virtual void onLateWork() {}
  // The component started or stopped taking part (enabled and active in hierarchy).
  virtual void onBecameLive() {}
  virtual void onBecameDormant() {}
  // The component is about to be freed (end of frame after a destroy, or a scene load).
  virtual void onDestroying() {}

 protected:
  // Makes a sequence startable by name, as scripts and bindings do.
  void offerSequence(std::string name, std::function<Sequence()> factory);

 private:
  friend class Engine;
  friend class SceneObject;

  // `&T::onTick` names Component's own function when T inherits it, and the declaring
  // class's when T or a class between overrides it; so an override that calls the base
  // hook still counts as one. Where the name cannot be read (an overload set, an override
  // kept private), the hook is kept.
  template <class Hook>
  static constexpr bool isBaseHook = std::is_same_v<Hook, void (Component::*)()>;
  template <class T>
  static constexpr std::uint8_t frameHooksOf() {
    std::uint8_t hooks = 0;
    if constexpr (!requires { requires isBaseHook<decltype(&T::onTick)>; }) hooks |= kTickHook;
    if constexpr (!requires { requires isBaseHook<decltype(&T::onPhysicsStep)>; }) hooks |= kPhysicsHook;
    if constexpr (!requires { requires isBaseHook<decltype(&T::onInterfacePass)>; }) hooks |= kInterfaceHook;
    if constexpr (!requires { requires isBaseHook<decltype(&T::onIkPass)>; }) hooks |= kIkHook;
    if constexpr (!requires { requires isBaseHook<decltype(&T::onLateWork)>; }) hooks |= kLateHook;
    return hooks;
  }

  SceneObject* object_ = nullptr;
  std::string_view typeName_ = kTypeName;
  std::uint64_t order_ = 0;
  std::uint8_t hooks_ = 0xff;
  bool enabled_ = true;
  bool created_ = false;
  bool firstFrameDone_ = false;
  bool live_ = false;
  bool destroyed_ = false;
  std::vector<std::pair<std::string, std::function<Sequence()>>> offeredSequences_;
};

}  // namespace stuntline
