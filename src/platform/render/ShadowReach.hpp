// Where the sun's shadow of the casters (the bike and its rider) can fall: the box they
// sweep along the light down to the lowest surface that takes a shadow, in the world and
// on the screen. Surfaces wholly outside it are drawn without looking the shadow map up,
// and the track's long surface looks it up only inside its rectangle on the screen: on a
// software rasteriser the lookup is paid on every pixel of a draw, shadowed or not.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>

#include "core/Math.hpp"
#include "platform/render/ShadowFit.hpp"

namespace stuntline {

// The world box that holds every point the casters' shadow can darken above `floorY`,
// widened by `margin` on every side; none when the sun is too low for a bounded shadow.
std::optional<WorldBox> shadowVolume(const WorldBox& casters, float floorY, const Vec3& lightDirection,
                                     float margin);

// The pixels (x0, y0, x1, y1, ends excluded, y up from the bottom) of a `size` screen that
// hold the box seen through `viewProj`, clamped to the screen; none when a corner of it is
// behind the eye (the box then cannot be bounded on the screen).
std::optional<glm::ivec4> pixelsCovered(const WorldBox& box, const glm::mat4& viewProj, glm::ivec2 size);

bool overlaps(const WorldBox& a, const WorldBox& b);

}  // namespace stuntline
