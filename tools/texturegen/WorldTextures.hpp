// The world's surface textures, made as code: tileable 256 x 256 pictures of packed dirt,
// the earth and rock under the track, the grassy edge of its bank, wooden planks,
// corrugated metal, water, warning stripes and the meadow behind, and for the other
// worlds their own riding surfaces, banks, verges and grounds (the quarry's gravel and
// stone, the canyon's sand and red rock, the harbour's asphalt, quay concrete, kerb and
// sea, the pass's snow and snowy rock, the yard's brick), lit windows for buildings at
// night, a chequered flag for the start and finish, and a cloud's white for the sky. The
// build writes them as textures/world/NAME.png into its generated content.
#pragma once

#include <string_view>
#include <vector>

#include "platform/render/PixelImage.hpp"

namespace stuntline {

// The textures' names: "trackdirt", "earth", "verge", "wood", "metal", "water", "hazard",
// "grass", "rock", "gravel", "stone", "gravelverge", "sand", "redrock", "sandverge",
// "asphalt", "concrete", "kerb", "sea", "snowtrack", "snowrock", "snowverge", "snow",
// "brick", "windows", "chequer" and "cloud".
std::vector<std::string_view> worldTextureNames();
// The texture of that name (one of worldTextureNames(), else empty); the same pixels on
// every call.
PixelImage worldTexture(std::string_view name);

}  // namespace stuntline
