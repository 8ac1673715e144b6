// The smaller levels of a texture, made on the CPU. The renderer's own mipmap generation
// draws each level with a blit; on the software renderer that costs milliseconds a
// texture, and the first one far more while the blit is compiled, all of it in the frame
// that first shows a scene. Each level here is what that blit makes, to the bit: every
// texel of the level below sampled bilinearly at its centre, across then down, each step
// weighted in 256ths and rounded to the nearest value. A level half as wide is so the
// mean of two-by-two texels; an odd size is scaled the same way.
#pragma once

#include <vector>

#include "platform/render/PixelImage.hpp"

namespace stuntline {

// The next level: half the width and height, rounded down, at least one texel.
PixelImage halfSize(const PixelImage& image);
// Levels 1 to the last (1 x 1), in order; empty for a 1 x 1 or empty image.
std::vector<PixelImage> mipLevels(const PixelImage& image);

}  // namespace stuntline
