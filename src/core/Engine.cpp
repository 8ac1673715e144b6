/*
 * Owns the scene objects and drives them and their components through each frame: input and
 * network phases, first-frame hooks, physics steps, ticks, timed sequences, late work, IK,
 * interface and drawing. The engine's lists hold plain component pointers while the objects own
 * the components, so a destroy only marks and queues, and flushDestroys frees at the end of the
 * frame, once the passes are over. Sequences are likewise flagged as stopped first and erased
 * later. refresh is where a component's creation and its live or dormant state are brought in line
 * with its object.
 */
#include "core/Engine.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

namespace stuntline {

namespace {
// A wait of t seconds is over once elapsed game time reaches t, allowing for the
// rounding of summed frame deltas.
bool reached(double elapsed, double wanted) { return elapsed + wanted * 1e-9 + 1e-12 >= wanted; }

// Turns a hook's bit into its slot in byHook_, matching the 1u << i test in registerComponent:
// kInterfaceHook, 4, gives 2.
constexpr std::size_t hookIndex(std::uint8_t bit) {
  std::size_t i = 0;
  while (bit > 1) {
    bit >>= 1;
    ++i;
  }
  return i;
}
}  // namespace

Engine::Engine() = default;

Engine::~Engine() {
  // Sequences first: their frames may refer to components.
  sequences_.clear();
  // Queue every root so that flushing frees them with their hooks (bodies leave the
  // physics world, and so on) while the services still exist.
  for (const auto& r : std::vector(roots_)) destroy(*r);
  flushDestroys();
}

PreferenceStore& Engine::preferences() {
  if (!preferences_) throw std::runtime_error("no stored-preferences store is set");
  return *preferences_;
}

// --- objects ---------------------------------------------------------------------------

Handle<SceneObject> Engine::createObject(std::string name, SceneObject* parent) {
  auto o = std::make_shared<SceneObject>(SceneObject::Key{}, *this, std::move(name), nextOrder_++);
  ++structureVersion_;
  if (parent) {
    o->parent_ = parent;
    // A child takes its parent's state before any component joins, so refresh sees at once whether
    // creation hooks may run.
    o->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(o);
  } else {
    roots_.push_back(o);
  }
  return Handle<SceneObject>(o);
}

void Engine::registerComponent(Component& c) {
  // Objects and components draw on the same counter, so their order numbers never coincide.
  c.order_ = nextOrder_++;
  ++structureVersion_;
  ordered_.push_back(&c);
  for (std::size_t i = 0; i < kFrameHookCount; ++i)
    if (c.hooks_ & (1u << i)) byHook_[i].push_back(&c);
  // Inside a batch the creation hook waits until the outermost batch closes, so that it finds the
  // whole group of objects and components in place.
  if (creationBatchDepth_ > 0)
    pendingCreation_.push_back(&c);
  else
    refresh(c);
}

Engine::CreationBatch::~CreationBatch() {
  // Batches nest; an inner one closing leaves the pending list to the outer one.
  if (--engine_.creationBatchDepth_ > 0) return;
  // Creation hooks may open batches of their own; take the list as it stands.
  std::vector<Component*> pending;
  pending.swap(engine_.pendingCreation_);
  for (Component* c : pending)
    if (!c->destroyed_) engine_.refresh(*c);
}

// Safe to repeat: onCreate runs once, and the live and dormant hooks run only when the state
// really changes. Both flags are set before their hooks, so a hook that leads back here does not
// start itself again.
void Engine::refresh(Component& c) {
  if (c.destroyed_) return;
  if (creationBatchDepth_ > 0 && !c.created_) return;  // the batch's end will refresh it
  SceneObject& o = *c.object_;
  if (!c.created_ && o.activeInHierarchy_) {
    c.created_ = true;
    guarded(c, "creation", [&] { c.onCreate(); });
    pendingFirstFrame_.push_back(&c);
    // The creation hook may have destroyed its own component, which must then not go live.
    if (c.destroyed_) return;
  }
  // Deactivating the object ends its sequences for good; merely disabling the component leaves
  // them running.
  if (!o.activeInHierarchy_) stopSequences(c);
  const bool live = c.created_ && c.enabled_ && o.activeInHierarchy_ && !c.destroyed_;
  if (live == c.live_) return;
  c.live_ = live;
  if (live)
    guarded(c, "became live", [&] { c.onBecameLive(); });
  else
    guarded(c, "became dormant", [&] { c.onBecameDormant(); });
}

void Engine::refreshAll(std::vector<Component*>& changed) {
  for (Component* c : changed) refresh(*c);
}

// The whole subtree counts as destroyed from here on, so searches and hook passes skip it, but its
// memory and its dormant and destroying hooks wait for flushDestroys.
void Engine::destroy(SceneObject& object) {
  if (object.destroyed_) return;
  markDestroyed(object);
  destroyObjects_.push_back(object.shared_from_this());
}

void Engine::destroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  ++structureVersion_;
  stopSequences(component);
  destroyComponents_.push_back(component.shared_from_this());
}

// Frees the object during the call instead of at the end of the frame. `keep` holds it alive after
// detach drops the owner's reference, until the engine's lists no longer point at its components.
void Engine::discardNow(SceneObject& object) {
  std::shared_ptr<SceneObject> keep = object.shared_from_this();
  markDestroyed(object);
  free(object);
  detach(object);
  dropDestroyedFromLists();
}

// These lists do not own what they point at, so this has to run before the last owning reference
// to a destroyed component goes.
void Engine::dropDestroyedFromLists() {
  auto gone = [](Component* c) { return c->destroyed_; };
  ordered_.erase(std::remove_if(ordered_.begin(), ordered_.end(), gone), ordered_.end());
  for (auto& list : byHook_) list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
  pendingFirstFrame_.erase(std::remove_if(pendingFirstFrame_.begin(), pendingFirstFrame_.end(), gone),
                           pendingFirstFrame_.end());
  pendingCreation_.erase(std::remove_if(pendingCreation_.begin(), pendingCreation_.end(), gone),
                         pendingCreation_.end());
  orderedDirty_ = false;
}

void Engine::markDestroyed(SceneObject& o) {
  o.destroyed_ = true;
  ++structureVersion_;
  for (auto& c : o.components_) {
    // A component destroyed on its own earlier is already queued, and its sequences are already
    // stopped.
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    stopSequences(*c);
  }
  for (auto& ch : o.children_) markDestroyed(*ch);
}

// Runs the farewell hooks, children before parents, and releases no memory itself. A component
// that was never created gets no onDestroying, and a live one goes dormant first.
void Engine::free(SceneObject& o) {
  for (auto& ch : o.children_) free(*ch);
  for (auto& c : o.components_) {
    if (c->live_) {
      c->live_ = false;
      guarded(*c, "became dormant", [&] { c->onBecameDormant(); });
    }
    if (c->created_) guarded(*c, "destroying", [&] { c->onDestroying(); });
  }
  orderedDirty_ = true;
}

// Erasing from the list may drop the owner's last reference, so the caller must hold one of its
// own: `o` is still used afterwards.
void Engine::detach(SceneObject& o) {
  ++structureVersion_;
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &o; });
  if (it != list.end()) list.erase(it);
  o.parent_ = nullptr;
  o.transform_.invalidate();
}

void Engine::flushDestroys() {
  // Hooks run while freeing may ask for more destroys; loop until none are left.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // The queues are swapped out so that hooks can add to them while these batches are being
    // worked through.
    std::vector<std::shared_ptr<SceneObject>> objects;
    objects.swap(destroyObjects_);
    std::vector<std::shared_ptr<Component>> components;
    components.swap(destroyComponents_);
    // Components go before objects: one destroyed just before its object leaves the object's list
    // here, so free does not run its hooks a second time.
    for (auto& c : components) {
      if (c->live_) {
        c->live_ = false;
        guarded(*c, "became dormant", [&] { c->onBecameDormant(); });
      }
      if (c->created_) guarded(*c, "destroying", [&] { c->onDestroying(); });
      auto& list = c->object_->components_;
      list.erase(std::remove(list.begin(), list.end(), c), list.end());
      orderedDirty_ = true;
      ++structureVersion_;
    }
    // Freed roots leave the root list in one pass at the end, so that freeing a scene of
    // many top-level objects takes time in proportion to their number. A child leaves its
    // parent's list at once, before its parent (if queued too) is freed.
    std::unordered_set<const SceneObject*> freedRoots;
    for (auto& o : objects) {
      free(*o);
      if (o->parent_)
        detach(*o);
      else
        freedRoots.insert(o.get());
    }
    if (!freedRoots.empty()) {
      std::erase_if(roots_, [&](const auto& r) { return freedRoots.contains(r.get()); });
      ++structureVersion_;
    }
    if (orderedDirty_) {
      dropDestroyedFromLists();
      compactSequences();
    }
    // `objects` and `components` release the last owning references here.
  }
}

namespace {
// Depth first, parents before children. An inactive or destroyed object hides its whole subtree,
// and the first match ends the search.
template <class Pred>
void walkActive(const std::vector<std::shared_ptr<SceneObject>>& list, Pred&& pred, SceneObject*& found) {
  for (const auto& o : list) {
    if (found) return;
    if (!o->activeInHierarchy() || o->markedForDestroy()) continue;
    if (pred(*o)) {
      found = o.get();
      return;
    }
    walkActive(o->children(), pred, found);
  }
}
}  // namespace

Handle<SceneObject> Engine::findByName(std::string_view name) const {
  SceneObject* found = nullptr;
  walkActive(
      roots_, [&](const SceneObject& o) { return o.name() == name; }, found);
  return found ? found->handle() : Handle<SceneObject>{};
}

Handle<SceneObject> Engine::findByTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  walkActive(
      roots_, [&](const SceneObject& o) { return o.tag() == tag; }, found);
  return found ? found->handle() : Handle<SceneObject>{};
}

std::vector<Handle<SceneObject>> Engine::findAllByTag(std::string_view tag) const {
  std::vector<SceneObject*> hits;
  auto walk = [&](auto&& self, const std::vector<std::shared_ptr<SceneObject>>& list) -> void {
    for (const auto& o : list) {
      if (!o->activeInHierarchy() || o->markedForDestroy()) continue;
      if (o->tag() == tag) hits.push_back(o.get());
      self(self, o->children());
    }
  };
  walk(walk, roots_);
  // The walk meets objects in hierarchy order, where a late child of an early root would come
  // before an older second root; sorting gives creation order.
  std::sort(hits.begin(), hits.end(), [](const SceneObject* a, const SceneObject* b) {
    return a->creationOrder() < b->creationOrder();
  });
  std::vector<Handle<SceneObject>> out;
  out.reserve(hits.size());
  for (SceneObject* o : hits) out.push_back(o->handle());
  return out;
}

// "Bike/Body/Wheel" asks the root "Bike" for "Body/Wheel". Roots sharing the name are tried in
// turn, and unlike the searches by name and tag, an inactive root is accepted.
Handle<SceneObject> Engine::findByPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name() != rootName || r->markedForDestroy()) continue;
    if (slash == std::string_view::npos) return r->handle();
    if (auto h = r->findChild(path.substr(slash + 1))) return h;
  }
  return {};
}

// --- hooks and sequences --------------------------------------------------------------

void Engine::reportHookError(const Component& c, std::string_view hook, std::string_view what) {
  log_.write("error: " + std::string(c.typeName()) + " on '" + c.object().path() + "' in " +
             std::string(hook) + ": " + std::string(what));
}

void Engine::startSequence(Component& owner, Sequence sequence, std::string name) {
  // A destroyed or inactive owner drops the sequence silently; it is not kept for later.
  if (owner.destroyed_ || !owner.object_->activeInHierarchy_ || !sequence.valid()) return;
  auto s = std::make_unique<RunningSequence>();
  s->sequence = std::move(sequence);
  s->owner = &owner;
  s->name = std::move(name);
  // The entry lives on the heap, so this reference stays good even if the sequence starts others
  // and sequences_ grows.
  RunningSequence& ref = *s;
  sequences_.push_back(std::move(s));
  // Flagged, not erased, because runSequences may be walking the list by index at this moment.
  if (!advance(ref)) ref.stopped = true;
}

// Resumes the sequence up to its next wait and notes when that wait began. False means it has
// finished or thrown, and the caller then marks it stopped.
bool Engine::advance(RunningSequence& s) {
  s.sequence.resume();
  auto& p = s.sequence.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      reportHookError(*s.owner, "sequence " + (s.name.empty() ? std::string("(unnamed)") : s.name), e.what());
    } catch (...) {
      reportHookError(*s.owner, "sequence " + s.name, "unknown error");
    }
    p.error = nullptr;
    return false;
  }
  if (s.sequence.finished()) return false;
  s.waitFrame = time_.frameCount_;
  s.waitStart = time_.gameTime_;
  return true;
}

bool Engine::waitOver(const RunningSequence& s) const {
  // No wait ends in the frame it began, so even a wait of 0 seconds lasts until the next frame.
  if (time_.frameCount_ <= s.waitFrame) return false;
  const auto& p = s.sequence.promise();
  switch (p.wait) {
    case WaitKind::Seconds:
      // With frames of 0.02 s, a wait of 0.05 s begun at game time 1.00 ends at 1.06, the first
      // frame to reach it.
      return reached(time_.gameTime_ - s.waitStart, p.seconds);
    case WaitKind::Operation:
      return !p.operation || p.operation->done;
    case WaitKind::Frame:
    case WaitKind::None:
      return true;
  }
  return true;
}

// An empty name stops all of the owner's sequences. Setting a flag lets a sequence stop itself
// while it is running.
void Engine::stopSequences(const Component& owner, std::string_view name) {
  for (auto& s : sequences_)
    if (s->owner == &owner && (name.empty() || s->name == name)) s->stopped = true;
}

void Engine::runSequences() {
  // Sequences started during this pass lie beyond count; they have already run to their first
  // wait.
  const std::size_t count = sequences_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RunningSequence& s = *sequences_[i];
    if (s.stopped || !waitOver(s)) continue;
    if (!advance(s)) s.stopped = true;
  }
  compactSequences();
}

void Engine::compactSequences() {
  sequences_.erase(
      std::remove_if(sequences_.begin(), sequences_.end(), [](const auto& s) { return s->stopped; }),
      sequences_.end());
}

std::size_t Engine::runningSequenceCount() const {
  return static_cast<std::size_t>(
      std::count_if(sequences_.begin(), sequences_.end(), [](const auto& s) { return !s->stopped; }));
}

std::size_t Engine::liveComponentCount() const {
  return static_cast<std::size_t>(
      std::count_if(ordered_.begin(), ordered_.end(), [](const Component* c) { return c->live_; }));
}

// --- the frame -------------------------------------------------------------------------

void Engine::runFirstFrames() {
  if (pendingFirstFrame_.empty()) return;
  // What the first-frame hooks store (a scene's start-up settings) goes to the disk in one
  // transaction at the end of the pass.
  std::optional<PreferenceStore::Batch> batch;
  if (preferences_) batch.emplace(*preferences_);
  // Components made by a first-frame hook get theirs in the same pass.
  for (std::size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
    Component* c = pendingFirstFrame_[i];
    // A component that is not live stays in the list, so its first frame comes once it is enabled
    // on an active object.
    if (c->destroyed_ || c->firstFrameDone_ || !c->live_) continue;
    // Set before the call, so a hook that fails is not tried again next frame.
    c->firstFrameDone_ = true;
    guarded(*c, "first frame", [&] { c->onFirstFrame(); });
  }
  pendingFirstFrame_.erase(std::remove_if(pendingFirstFrame_.begin(), pendingFirstFrame_.end(),
                                          [](Component* c) { return c->firstFrameDone_ || c->destroyed_; }),
                           pendingFirstFrame_.end());
}

template <class F>
void Engine::eachWithHook(std::uint8_t bit, std::string_view hook, F&& call) {
  const std::vector<Component*>& list = byHook_[hookIndex(bit)];
  // Components registered during the pass lie beyond count, and have not had their first frame yet
  // anyway. The second bound covers a list that shrinks under the loop, as discardNow can make it.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count && i < list.size(); ++i) {
    Component* c = list[i];
    if (!c->live_ || !c->firstFrameDone_ || c->destroyed_) continue;
    // Caught for each component, so one that throws does not keep the rest from their turn.
    try {
      call(*c);
    } catch (const std::exception& e) {
      reportHookError(*c, hook, e.what());
    }
  }
}

void Engine::runPhysics() {
  const double step = time_.fixedStep_;
  // The small addition keeps a quotient such as 4.9999999999 from being floored to 4 steps.
  const int maxSteps = std::max(1, static_cast<int>(std::floor(kMaxFrameSeconds / step + 1e-9)));
  // Time left over carries into the next frame: a 0.05 s frame with 0.02 s steps runs two and
  // keeps 0.01 s.
  time_.physicsAccumulator_ += time_.frameDelta_;
  int steps = 0;
  while (time_.physicsAccumulator_ + step * 1e-9 >= step) {
    if (steps == maxSteps) {
      time_.physicsAccumulator_ = 0;  // play slower rather than spiral
      break;
    }
    time_.physicsAccumulator_ -= step;
    ++steps;
    time_.inPhysicsStep_ = true;
    eachWithHook(Component::kPhysicsHook, "physics step", [](Component& c) { c.onPhysicsStep(); });
    eachFrameService([&](Service& s) { s.physicsStep(*this, step); });
    time_.inPhysicsStep_ = false;
  }
  // The loop's tolerance can let a step begin a hair early and leave a tiny negative rest.
  if (time_.physicsAccumulator_ < 0) time_.physicsAccumulator_ = 0;
}

void Engine::runFrame(double realSeconds) {
  const int unseen = frameClock_ ? frameClock_->unseenFrames(*this) : 0;
  frameShown_ = false;
  // Frames nobody sees run first, each of the target length; a quit request cuts them short, but
  // the shown frame still runs.
  for (int k = 0; k < unseen && !quitRequested_; ++k) runOneFrame(time_.targetFrameSeconds());
  frameShown_ = true;
  runOneFrame(realSeconds);
}

void Engine::runOneFrame(double realSeconds) {
  if (frameClock_) realSeconds = frameClock_->frameSeconds(*this, realSeconds);
  if (realSeconds < 0) realSeconds = 0;
  ++time_.frameCount_;
  time_.unscaledDelta_ = realSeconds;
  time_.unscaledTime_ += realSeconds;
  // The cap comes before the scale, so a time scale of 0 stops game time while the unscaled clock
  // runs on in full.
  time_.frameDelta_ = std::min(realSeconds, kMaxFrameSeconds) * time_.timeScale_;

  frameServiceCount_ = services_.size();
  eachFrameService([&](Service& s) { s.inputPhase(*this); });
  eachFrameService([&](Service& s) { s.networkPhase(*this); });
  // Before game time advances and before physics, since a component takes part in steps and ticks
  // only after its first frame.
  runFirstFrames();

  time_.gameTime_ += time_.frameDelta_;
  runPhysics();

  eachWithHook(Component::kTickHook, "frame tick", [](Component& c) { c.onTick(); });
  // After the ticks: a sequence started in onTick has this frame's number as its wait frame, so it
  // is not resumed here.
  runSequences();
  eachWithHook(Component::kLateHook, "late work", [](Component& c) { c.onLateWork(); });
  eachFrameService([&](Service& s) { s.latePhase(*this); });
  eachWithHook(Component::kIkHook, "IK pass", [](Component& c) { c.onIkPass(); });
  eachWithHook(Component::kInterfaceHook, "interface pass", [](Component& c) { c.onInterfacePass(); });
  eachFrameService([&](Service& s) { s.drawPhase(*this); });

  // After drawing, when the frame's hook passes are done with their component pointers.
  flushDestroys();
  eachFrameService([&](Service& s) { s.endOfFrame(*this); });
}

}  // namespace stuntline
