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

void walk(const SceneObject& o, Fnv& h) {
  if (o.markedForDestroy()) return;
  if (const auto body = o.getComponent<RigidBody>()) {
    h.vec(o.transform().position());
    const Quat q = o.transform().rotation();
    h.f(q.x);
    h.f(q.y);
    h.f(q.z);
    h.f(q.w);
    h.vec(body->velocity());
    h.vec(body->angularVelocity());
  }
  for (const auto& child : o.children()) walk(*child, h);
}

}  // namespace

std::uint64_t hashRideState(const Engine& engine) {
  Fnv h;
  for (const auto& root : engine.roots()) walk(*root, h);
  if (const auto* run = engine.findState<BikeStatics>()) {
    h.word(static_cast<std::uint32_t>(run->score));
    h.word(static_cast<std::uint32_t>(run->coinsCollected));
  }
  return h.value();
}

std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace stuntline
