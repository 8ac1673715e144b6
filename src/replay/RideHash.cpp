#include "replay/RideHash.hpp"

#include <bit>
#include <cstdio>

#include "bike/BikeStatics.hpp"
#include "core/Engine.hpp"
#include "platform/physics/RigidBody.hpp"

namespace stuntline {
namespace {

class Fnv {
 public:
  void word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) {
      h_ ^= (w >> (8 * i)) & 0xff;
      h_ *= 1099511628211ull;
    }
  }
  void f(float v) { word(std::bit_cast<std::uint32_t>(v)); }
  void vec(const Vec3& v) {
    f(v.x);
    f(v.y);
    f(v.z);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// Calls `visit(object, body)` for every object not marked for destroy that has a body,
// in scene order (roots, then each object's children depth first).
template <class F>
void eachBody(const SceneObject& o, F& visit) {
  if (o.markedForDestroy()) return;
  if (const auto body = o.getComponent<RigidBody>()) visit(o, *body);
  for (const auto& child : o.children()) eachBody(*child, visit);
}

void hashBody(const SceneObject& o, const RigidBody& body, Fnv& h) {
  h.vec(o.transform().position());
  const Quat q = o.transform().rotation();
  h.f(q.x);
  h.f(q.y);
  h.f(q.z);
  h.f(q.w);
  h.vec(body.velocity());
  h.vec(body.angularVelocity());
}

void hashRun(const Engine& engine, Fnv& h) {
  if (const auto* run = engine.findState<BikeStatics>()) {
    h.word(static_cast<std::uint32_t>(run->score));
    h.word(static_cast<std::uint32_t>(run->coinsCollected));
  }
}

}  // namespace

std::uint64_t hashRideState(const Engine& engine) {
  Fnv h;
  auto visit = [&](const SceneObject& o, const RigidBody& body) { hashBody(o, body, h); };
  for (const auto& root : engine.roots()) eachBody(*root, visit);
  hashRun(engine, h);
  return h.value();
}

std::uint64_t RideStateHasher::hash(const Engine& engine) {
  if (engine_ != &engine || version_ != engine.structureVersion()) {
    bodies_.clear();
    auto keep = [&](const SceneObject& o, const RigidBody& body) { bodies_.push_back({&o, &body}); };
    for (const auto& root : engine.roots()) eachBody(*root, keep);
    engine_ = &engine;
    version_ = engine.structureVersion();
  }
  Fnv h;
  for (const Entry& e : bodies_) hashBody(*e.object, *e.body, h);
  hashRun(engine, h);
  return h.value();
}

std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace stuntline
