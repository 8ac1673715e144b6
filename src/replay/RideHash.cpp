#include "replay/RideHash.hpp"

#include <bit>
#include <cstdio>

#include "bike/BikeStatics.hpp"
#include "core/Engine.hpp"
#include "platform/physics/RigidBody.hpp"

namespace stuntline {
namespace {

// FNV-1a over the bytes of 32-bit words, low byte first.
class Fnv {
 public:
  void word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) {
      h_ ^= (w >> (8 * i)) & 0xff;
      h_ *= 1099511628211ull;
    }
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// Words into a hash or a list of them.
struct ToHash {
  Fnv& h;
  void operator()(std::uint32_t w) const { h.word(w); }
};
struct ToList {
  std::vector<std::uint32_t>& words;
  void operator()(std::uint32_t w) const { words.push_back(w); }
};

// Calls `visit(object, body)` for every object not marked for destroy that has a body,
// in scene order (roots, then each object's children depth first).
template <class F>
void eachBody(const SceneObject& o, F& visit) {
  if (o.markedForDestroy()) return;
  if (const auto body = o.getComponent<RigidBody>()) visit(o, *body);
  for (const auto& child : o.children()) eachBody(*child, visit);
}

// A body's pose and motion, as words: position, rotation (x, y, z, w), velocity, spin.
template <class Out>
void bodyWords(const SceneObject& o, const RigidBody& body, const Out& out) {
  auto f = [&](float v) { out(std::bit_cast<std::uint32_t>(v)); };
  auto vec = [&](const Vec3& v) {
    f(v.x);
    f(v.y);
    f(v.z);
  };
  vec(o.transform().position());
  const Quat q = o.transform().rotation();
  f(q.x);
  f(q.y);
  f(q.z);
  f(q.w);
  vec(body.velocity());
  vec(body.angularVelocity());
}

template <class Out>
void runWords(const Engine& engine, const Out& out) {
  if (const auto* run = engine.findState<BikeStatics>()) {
    out(static_cast<std::uint32_t>(run->score));
    out(static_cast<std::uint32_t>(run->coinsCollected));
  }
}

}  // namespace

std::uint64_t hashRideState(const Engine& engine) {
  Fnv h;
  const ToHash out{h};
  auto visit = [&](const SceneObject& o, const RigidBody& body) { bodyWords(o, body, out); };
  for (const auto& root : engine.roots()) eachBody(*root, visit);
  runWords(engine, out);
  return h.value();
}

std::uint64_t hashRideWords(const std::vector<std::uint32_t>& words) {
  Fnv h;
  for (const std::uint32_t w : words) h.word(w);
  return h.value();
}

void RideStateHasher::capture(const Engine& engine, std::vector<std::uint32_t>& words) {
  if (engine_ != &engine || version_ != engine.structureVersion()) {
    bodies_.clear();
    auto keep = [&](const SceneObject& o, const RigidBody& body) { bodies_.push_back({&o, &body}); };
    for (const auto& root : engine.roots()) eachBody(*root, keep);
    engine_ = &engine;
    version_ = engine.structureVersion();
  }
  words.clear();
  const ToList out{words};
  for (const Entry& e : bodies_) bodyWords(*e.object, *e.body, out);
  runWords(engine, out);
}

std::uint64_t RideStateHasher::hash(const Engine& engine) {
  capture(engine, words_);
  return hashRideWords(words_);
}

std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace stuntline
