// Where the sun's shadow map lies each frame: an orthographic view from the sun over the
// part of the camera's view that shows shadows, at a fixed size of texel, snapped to whole
// texels so that shadow edges hold still while the camera glides. The map is only as big as
// that part needs (rounded up, and never smaller than the one there is).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <optional>

#include "core/Math.hpp"

namespace stuntline {

// A box in the world, aligned with its axes.
struct WorldBox {
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};
};

struct ShadowView {
  Vec3 eye{0, 0, 0};
  Quat rotation = kIdentityRotation;
  float fieldOfView = 60;  // vertical, degrees
  float aspect = 16.0f / 9.0f;
  float nearClip = 0.3f;
  Vec3 lightDirection{0, -1, 0};
  // The map there is already: a fit never asks for a smaller one (the box then reaches a
  // little further), so a map is not made anew as the view changes.
  glm::ivec2 mapSize{0, 0};
  // Where everything that shows the shadow lies, when known: the map then covers only the
  // part of the view inside that box (on a side-on track, a thin band), which is far fewer
  // texels to draw every frame.
  std::optional<WorldBox> receivers;
};

struct ShadowFit {
  glm::mat4 lightViewProj{1};
  glm::ivec2 mapSize{0, 0};  // texels
};

// The world length of one shadow-map texel.
inline constexpr float kShadowTexel = 70.0f / 2048.0f;
// Shadows are drawn this far from the camera at most.
inline constexpr float kShadowDistance = 30.0f;
// The largest map side; the map's sides are whole multiples of kShadowMapStep.
inline constexpr int kShadowMapMax = 2048;
inline constexpr int kShadowMapStep = 128;

ShadowFit fitShadow(const ShadowView& view);

}  // namespace stuntline
