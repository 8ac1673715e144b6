// A world's sky and light (see WorldSky.hpp).
#include "WorldSky.hpp"

#include <algorithm>
#include <cmath>

#include "LookParts.hpp"

namespace trackgen::look {
namespace {

using namespace parts;

// Ahead of the camera (its +z) the sky's things stand this far: past the track and the
// near scenery, short of the far hills' haze.
constexpr float kDiscAhead = 140, kCloudAhead = 130, kStarAhead = 150;

Tint blend(const Tint& a, const Tint& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The sky's things are lit like everything else (the sky's fill and the sun on a face
// turned to the camera); a colour meant to show as `wanted` is divided by that light.
Tint shown(const World& w, const Tint& wanted) {
  constexpr float kDegree = 3.14159265f / 180;
  const float facing = std::max(0.0f, std::cos(w.lightPitch * kDegree) * std::cos(w.lightYaw * kDegree));
  auto one = [&](float want, float ambient, float light) {
    return want / std::max(0.05f, ambient + light * w.intensity * facing);
  };
  return {one(wanted.r, w.ambient.r, w.light.r), one(wanted.g, w.ambient.g, w.light.g),
          one(wanted.b, w.ambient.b, w.light.b)};
}

// The sky's own colour high up, where the disc stands.
Tint highSky(const World& w) { return blend(w.skyHorizon, w.skyTop, 0.85f); }

// A flat disc facing the camera, radius `r`, at (x, y) on the sky's plane `ahead` away.
json disc(const std::string& name, float x, float y, float ahead, float r, float squash, const Tint& tint) {
  json o = shape(name, "disc", vec(x, y, ahead), vec(2 * r, 2 * r * squash, 1), tint);
  o["components"][0]["texture"] = "textures/world/cloud.png";
  return o;
}

}  // namespace

nlohmann::json skyFields(const World& world) {
  return {{"skyTop", colour(world.skyTop)},
          {"skyHorizon", colour(world.skyHorizon)},
          {"fogStart", world.fogStart},
          {"fogEnd", world.fogEnd}};
}

nlohmann::json sunLight(const World& world) {
  return {{"name", "Light"},
          {"rotation", vec(world.lightPitch, world.lightYaw, 0)},
          {"components", json::array({{{"type", "DirectionalLight"},
                                       {"color", colour(world.light)},
                                       {"intensity", world.intensity},
                                       {"ambient", colour(world.ambient)}}})}};
}

nlohmann::json skyPieces(const World& world, const std::string& seed) {
  Dice dice(seed + "/sky");
  json out = json::array();
  // The disc high to one side, clear of the bike in the middle of the screen: the sun in
  // two rings of glow that fade into the sky, or the moon with darker seas.
  const float dx = 78, dy = 52;
  if (world.night) {
    out.push_back(disc("Moon", dx, dy, kDiscAhead, 5.5f, 1, world.disc));
    const Tint sea = times(world.disc, 0.75f);
    out.push_back(disc("MoonSea", dx - 1.6f, dy + 1.2f, kDiscAhead - 0.5f, 1.8f, 0.8f, sea));
    out.push_back(disc("MoonSea", dx + 1.5f, dy - 1.4f, kDiscAhead - 0.5f, 1.3f, 1, sea));
    out.push_back(disc("MoonGlow", dx, dy, kDiscAhead + 2, 9, 1,
                       shown(world, blend(highSky(world), {0.5f, 0.55f, 0.75f}, 0.3f))));
    // A scatter of stars over the upper sky.
    for (int k = 0; k < 40; ++k) {
      const float sx = dice.between(-170, 170), sy = dice.between(28, 95), size = dice.between(0.25f, 0.6f);
      const float bright = dice.between(1.2f, 3);
      out.push_back(disc("Star", sx, sy, kStarAhead, size, 1, {bright, bright, bright * 1.1f}));
    }
  } else {
    constexpr Tint kSunlight{1, 0.97f, 0.86f};
    out.push_back(disc("SunGlowOuter", dx, dy, kDiscAhead + 4, 15, 1,
                       shown(world, blend(highSky(world), kSunlight, 0.2f))));
    out.push_back(disc("SunGlow", dx, dy, kDiscAhead + 2, 9.5f, 1,
                       shown(world, blend(highSky(world), kSunlight, 0.5f))));
    out.push_back(disc("Sun", dx, dy, kDiscAhead, 6, 1, world.disc));
  }
  // Clouds: a few puffs each, spread over the upper sky, never down at the bike.
  for (int c = 0; c < world.cloudCount; ++c) {
    const float cx = -150 + 300 * (static_cast<float>(c) + dice.between(0.2f, 0.8f)) /
                                static_cast<float>(world.cloudCount);
    const float cy = dice.between(36, 70), ahead = kCloudAhead + dice.between(-8, 8);
    const float big = dice.between(6, 11);
    const int puffs = 3 + dice.pick(3);
    for (int p = 0; p < puffs; ++p) {
      const float px = cx + (static_cast<float>(p) - static_cast<float>(puffs - 1) / 2) * big * 0.9f +
                       dice.between(-1.5f, 1.5f);
      const float py = cy + dice.between(-1, 2.5f) + (p % 2) * big * 0.25f;
      const float r = big * dice.between(0.55f, 1);
      const float shade = dice.between(0.86f, 1);
      out.push_back(disc("Puff", px, py, ahead - static_cast<float>(p) * 0.3f, r, 0.6f,
                         shown(world, times(world.clouds, shade))));
    }
  }
  return {{"name", "Sky"}, {"children", out}};
}

}  // namespace trackgen::look
