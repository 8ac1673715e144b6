/*
 * Simulates particles and keeps them for the render service to read. The late-work pass feeds the
 * frame time to advance(), which moves and expires the living particles, then calls emit() for
 * those the rate owes. random01() varies each new one from a seed that onCreate() sets.
 */
#include "platform/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Engine.hpp"
#include "core/SceneObject.hpp"
#include "platform/render/RenderService.hpp"

namespace stuntline {

// Xorshift: a zero state would stay zero, so onCreate() forces the lowest bit on. The top 24 bits
// fit a float exactly, which keeps the result below 1.
float ParticleSystem::random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::onCreate() {
  // Each emitter scatters its own way, the same on every run.
  seed_ = static_cast<std::uint32_t>(object().creationOrder() * 2654435761u) | 1u;
}

void ParticleSystem::onBecameLive() {
  if (auto* r = engine().service<RenderService>()) r->join(*this);
  if (playOnAwake) playing_ = true;
}

void ParticleSystem::onBecameDormant() {
  if (auto* r = engine().service<RenderService>()) r->leave(*this);
}

void ParticleSystem::onLateWork() { advance(static_cast<float>(engine().time().frameDelta())); }

void ParticleSystem::emit(int n) {
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Vec3 up = t.up(), right = t.right(), fwd = t.forward();
  const float cone = std::tan(spread * std::numbers::pi_v<float> / 180.0f);
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // The square root spreads directions evenly over the cone's disc instead of crowding them
    // round the axis.
    const float a = 2 * std::numbers::pi_v<float> * random01(), r = cone * std::sqrt(random01());
    Vec3 dir = up + right * (r * std::cos(a)) + fwd * (r * std::sin(a));
    dir = glm::normalize(dir);
    particles_.push_back({origin, dir * startSpeed * (0.75f + 0.5f * random01()), 0,
                          lifetime * (0.8f + 0.4f * random01()), startSize});
    ++emittedTotal_;
  }
}

void ParticleSystem::advance(float seconds) {
  if (seconds <= 0) return;
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_ || emissionRate_ <= 0) {
    pending_ = 0;
    return;
  }
  pending_ += emissionRate_ * seconds;
  const int due = static_cast<int>(pending_);
  // Carries the fraction over: 10 per second for 0.25 s owes 2.5, so 2 leave now and 0.5 waits.
  pending_ -= static_cast<float>(due);
  emit(due);
}

}  // namespace stuntline
