#include "platform/render/MipLevels.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace stuntline {

namespace {

// Where the centre of texel `i` of a row `to` texels long falls on one `from` long: the
// two texels either side (edges held) and the weight of the second in 256ths.
struct Tap {
  int a = 0, b = 0;
  int w = 0;
};

std::vector<Tap> taps(int from, int to) {
  std::vector<Tap> out(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(from) / static_cast<double>(to);
  for (int i = 0; i < to; ++i) {
    const double p = (static_cast<double>(i) + 0.5) * scale - 0.5;
    const double f = std::floor(p);
    Tap& t = out[static_cast<std::size_t>(i)];
    t.a = std::clamp(static_cast<int>(f), 0, from - 1);
    t.b = std::clamp(static_cast<int>(f) + 1, 0, from - 1);
    t.w = static_cast<int>(std::lround((p - f) * 256));
  }
  return out;
}

// One step of the filter, rounded to the nearest value.
int lerp(int a, int b, int w) { return (a * (256 - w) + b * w + 128) >> 8; }

}  // namespace

PixelImage halfSize(const PixelImage& image) {
  PixelImage out;
  if (image.width <= 0 || image.height <= 0) return out;
  out.width = std::max(1, image.width / 2);
  out.height = std::max(1, image.height / 2);
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  const std::vector<Tap> xs = taps(image.width, out.width), ys = taps(image.height, out.height);
  const auto at = [&](int x, int y, int c) {
    return static_cast<int>(image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + c]);
  };
  for (int y = 0; y < out.height; ++y) {
    const Tap& ty = ys[static_cast<std::size_t>(y)];
    for (int x = 0; x < out.width; ++x) {
      const Tap& tx = xs[static_cast<std::size_t>(x)];
      for (int c = 0; c < 4; ++c) {
        const int top = lerp(at(tx.a, ty.a, c), at(tx.b, ty.a, c), tx.w);
        const int bottom = lerp(at(tx.a, ty.b, c), at(tx.b, ty.b, c), tx.w);
        out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] =
            static_cast<std::uint8_t>(lerp(top, bottom, ty.w));
      }
    }
  }
  return out;
}

std::vector<PixelImage> mipLevels(const PixelImage& image) {
  std::vector<PixelImage> levels;
  const PixelImage* last = &image;
  while (last->width > 1 || last->height > 1) {
    if (last->width <= 0 || last->height <= 0) break;
    levels.push_back(halfSize(*last));
    last = &levels.back();
  }
  return levels;
}

}  // namespace stuntline
