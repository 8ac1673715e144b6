// The pixel size a text is set in, from the size it is drawn at (a label's font size times
// its scale on the screen): rounded, and no larger than the largest size the font renderer
// makes. A text drawn smaller than the smallest size is not drawn at all: set at that size
// instead, a label its tween has shrunk away to nothing would stay on the screen as a
// speck.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace stuntline {

inline constexpr int kSmallestTextPixels = 4;
inline constexpr int kLargestTextPixels = 256;

inline std::optional<int> textPixels(float drawnSize) {
  // Written so that a size that is not a number is not drawn either.
  if (!(drawnSize >= static_cast<float>(kSmallestTextPixels) - 0.5f)) return std::nullopt;
  return static_cast<int>(std::min(std::lround(drawnSize), static_cast<long>(kLargestTextPixels)));
}

}  // namespace stuntline
