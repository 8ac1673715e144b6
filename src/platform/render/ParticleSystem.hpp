// A particle emitter: particles leave the object's position along its up axis within a
// cone, live for `lifetime` seconds under gravity and fade out. Emission runs at
// `emissionRate` per second while playing; `emit(n)` releases n at once, playing or not.
// Particles live in world space, so a moving emitter leaves a trail.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"

namespace stuntline {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.2f;
};

class ParticleSystem : public Component {
 public:
  static constexpr std::string_view kTypeName = "ParticleSystem";
  static void describe(FieldList<ParticleSystem>& f) {
    f.field("emissionRate", &ParticleSystem::emissionRate_)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("color", &ParticleSystem::color)
        .field("gravity", &ParticleSystem::gravity)
        .field("spread", &ParticleSystem::spread)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("playOnAwake", &ParticleSystem::playOnAwake);
  }

  float lifetime = 1;
  float startSpeed = 3;
  float startSize = 0.25f;
  Color color{1, 1, 1, 1};
  Vec3 gravity{0, -4, 0};
  float spread = 25;  // cone half-angle, degrees
  int maxParticles = 1000;
  bool playOnAwake = true;

  void play() { playing_ = true; }
  // Stops emitting; particles in flight live out their time.
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Releases n particles now (up to maxParticles alive).
  void emit(int n);
  float emissionRate() const { return emissionRate_; }
  void setEmissionRate(float perSecond) { emissionRate_ = perSecond < 0 ? 0 : perSecond; }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Particles released since creation (emitted and by rate).
  std::uint64_t emittedTotal() const { return emittedTotal_; }

  // Ages, moves and emits by `seconds` of game time (the late-work pass calls it).
  void advance(float seconds);

  void onCreate() override;
  void onBecameLive() override;
  void onBecameDormant() override;
  void onLateWork() override;

 private:
  float random01();
  float emissionRate_ = 10;
  bool playing_ = false;
  float pending_ = 0;  // fraction of a particle owed by the rate
  std::uint64_t emittedTotal_ = 0;
  std::uint32_t seed_ = 1;
  std::vector<Particle> particles_;
};

}  // namespace stuntline
