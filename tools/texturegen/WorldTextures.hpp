// The world's surface textures, made as code: tileable 256 x 256 pictures of packed dirt,
// the earth and rock under the track, the grassy edge of its bank, wooden planks,
// corrugated metal, water, warning stripes, and the meadow behind. The build writes them
// as textures/world/NAME.png into its generated content.
#pragma once

#include <string_view>
#include <vector>

#include "platform/render/PixelImage.hpp"

namespace stuntline {

// The textures' names: "trackdirt", "earth", "verge", "wood", "metal", "water", "hazard",
// "grass" and "rock".
std::vector<std::string_view> worldTextureNames();
// The texture of that name (one of worldTextureNames(), else empty); the same pixels on
// every call.
PixelImage worldTexture(std::string_view name);

}  // namespace stuntline
