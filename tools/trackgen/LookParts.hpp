// The small pieces the world's decoration is built from: boxes and cylinders drawn with
// no collider (flat-coloured ones the renderer merges into its still-scenery chunks,
// textured ones drawn on their own), models under content/models, groups of them, and
// the dice that place them the same way for the same plan.
#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "Worlds.hpp"

namespace trackgen::look::parts {

using nlohmann::json;

inline json vec(float x, float y, float z) { return json::array({x, y, z}); }
inline json colour(const Tint& t) { return json::array({t.r, t.g, t.b}); }
inline Tint times(const Tint& t, float k) { return {t.r * k, t.g * k, t.b * k}; }

// An object drawing `mesh` at `position`, sized by `size`, turned by `rotation` (Euler
// degrees, or null), casting and taking no shadow.
inline json shape(const std::string& name, const char* mesh, json position, json size, const Tint& tint,
                  json rotation = nullptr) {
  json r = {{"type", "MeshRenderer"},
            {"mesh", mesh},
            {"color", colour(tint)},
            {"castShadows", false},
            {"receiveShadows", false}};
  json o = {{"name", name},
            {"position", std::move(position)},
            {"scale", std::move(size)},
            {"components", json::array({r})}};
  if (!rotation.is_null()) o["rotation"] = std::move(rotation);
  return o;
}

// A flat-coloured box centred at `position`, `size` large.
inline json block(const std::string& name, json position, json size, const Tint& tint,
                  json rotation = nullptr) {
  return shape(name, "box", std::move(position), std::move(size), tint, std::move(rotation));
}

// A textured box, the texture repeating every `tiling` metres (0: once a face).
inline json slab(const std::string& name, json position, json size, const char* texture, float tiling,
                 const Tint& tint, json rotation = nullptr) {
  json o = shape(name, "box", std::move(position), std::move(size), tint, std::move(rotation));
  auto& r = o["components"][0];
  r["texture"] = "textures/world/" + std::string(texture) + ".png";
  if (tiling > 0) r["tiling"] = tiling;
  return o;
}

// An upright cylinder of radius `r` and height `h` standing on `foot` (turned by
// `rotation` about its middle when given).
inline json pillar(const std::string& name, float x, float y, float z, float r, float h, const Tint& tint,
                   json rotation = nullptr) {
  return shape(name, "cylinder", vec(x, y + h / 2, z), vec(2 * r, h / 2, 2 * r), tint, std::move(rotation));
}

// A model standing at `at`, turned about y and scaled, tinted.
inline json prop(const std::string& name, const std::string& file, json at, float turn, json scale,
                 const Tint& tint = {}) {
  return {{"name", name},
          {"position", std::move(at)},
          {"rotation", vec(0, turn, 0)},
          {"scale", std::move(scale)},
          {"components", json::array({{{"type", "MeshRenderer"},
                                       {"model", "models/" + file},
                                       {"color", colour(tint)},
                                       {"castShadows", false},
                                       {"receiveShadows", false}}})}};
}

// Parts under one object standing at `at`.
inline json group(const std::string& name, json at, json children) {
  return {{"name", name}, {"position", std::move(at)}, {"children", std::move(children)}};
}

// The same numbers for the same plan: a small generator seeded from the level's name.
class Dice {
 public:
  explicit Dice(const std::string& seed) {
    for (char c : seed) state_ = (state_ ^ static_cast<std::uint8_t>(c)) * 16777619u;
  }
  float between(float lo, float hi) {
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  // One of n (0 to n - 1).
  int pick(int n) { return std::min(n - 1, static_cast<int>(between(0, static_cast<float>(n)))); }

 private:
  std::uint32_t state_ = 2166136261u;
};

}  // namespace trackgen::look::parts
