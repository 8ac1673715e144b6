// A world's sky and light: the camera's gradient and haze, the sun's (or moon's) light,
// and the things in the sky that ride along with the camera so they keep their place on
// the screen as the sky does: the sun's disc in its glow or the moon with its seas and
// the stars, and the clouds. They are children of the camera, far enough ahead that the
// world's nearer things cover them, and textured so the renderer does not merge them
// with the still scenery (they move with every frame).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "Worlds.hpp"

namespace trackgen::look {

// The camera's sky and haze fields ("skyTop", "skyHorizon", "fogStart", "fogEnd"), to
// merge into its Camera component.
nlohmann::json skyFields(const World& world);
// The scene's light: the sun or moon.
nlohmann::json sunLight(const World& world);
// The camera's child that holds the disc, the clouds and (at night) the stars, laid out
// the same for the same seed.
nlohmann::json skyPieces(const World& world, const std::string& seed);

}  // namespace trackgen::look
