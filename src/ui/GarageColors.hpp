// The colours of the garage's select label: the chosen bike, another owned bike, a bike
// the stored coins do not cover (also the colour of the line saying so), and the bike
// the garage opens on.
#pragma once

#include "core/Math.hpp"

namespace stuntline::garage {

inline constexpr Color kSelectedGreen{0.4f, 1.0f, 0.45f, 1};
inline constexpr Color kSelectWhite{1, 1, 1, 1};
inline constexpr Color kTooFewCoinsRed{1.0f, 0.3f, 0.3f, 1};
inline constexpr Color kOpenedBlue{0.45f, 0.75f, 1.0f, 1};

}  // namespace stuntline::garage
