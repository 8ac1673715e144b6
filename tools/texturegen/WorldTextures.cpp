#include "WorldTextures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace stuntline {

namespace {

constexpr int kSize = 256;
constexpr float kPi = 3.14159265f;

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb times(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

std::uint32_t hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float unit(std::uint32_t h) { return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff); }

// Smooth noise in [0, 1] that repeats every `cells` lattice cells across the picture,
// so the picture tiles. (x, y) in [0, 1).
float lattice(float x, float y, int cells, std::uint32_t seed) {
  const float fx = x * static_cast<float>(cells), fy = y * static_cast<float>(cells);
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int i, int j) {
    return unit(hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed));
  };
  const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Several octaves of lattice noise, in [0, 1]; `cells` across for the coarsest.
float fbm(float x, float y, int cells, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0, w = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += w * lattice(x, y, cells << o, seed + static_cast<std::uint32_t>(o) * 101u);
    weight += w;
    w *= 0.5f;
  }
  return sum / weight;
}

// Speckles: small round stones scattered on a grid of `cells`, one per cell at most;
// returns how much of a stone covers (x, y) (0 none, 1 its middle) and its shade.
std::pair<float, float> stones(float x, float y, int cells, float radius, float chance, std::uint32_t seed) {
  const float fx = x * static_cast<float>(cells), fy = y * static_cast<float>(cells);
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  float cover = 0, shade = 0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int cx = ((ix + i) % cells + cells) % cells, cy = ((iy + j) % cells + cells) % cells;
      const std::uint32_t h = hash(cx, cy, seed);
      if (unit(h) > chance) continue;
      const float px = static_cast<float>(ix + i) + 0.2f + 0.6f * unit(hash(cx, cy, seed + 1));
      const float py = static_cast<float>(iy + j) + 0.2f + 0.6f * unit(hash(cx, cy, seed + 2));
      const float r = radius * (0.6f + 0.8f * unit(hash(cx, cy, seed + 3)));
      const float dx = (fx - px) / r, dy = (fy - py) / r * 1.3f;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < 1 && 1 - d > cover) {
        cover = 1 - d;
        shade = unit(hash(cx, cy, seed + 4));
      }
    }
  return {cover, shade};
}

PixelImage paint(const std::function<Rgb(float, float)>& colour) {
  PixelImage img;
  img.width = img.height = kSize;
  img.rgba.resize(static_cast<std::size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Rgb c = colour((static_cast<float>(x) + 0.5f) / kSize, (static_cast<float>(y) + 0.5f) / kSize);
      std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      p[3] = 255;
    }
  return img;
}

// Packed dirt of the riding surface: warm brown, patchy, with pebbles and faint ruts
// along the track (u runs along it).
Rgb trackDirt(float x, float y) {
  const float n = fbm(x, y, 4, 5, 11);
  Rgb c = mix(rgb(122, 88, 56), rgb(160, 122, 82), n);
  c = times(c, 0.9f + 0.2f * fbm(x, y, 32, 2, 12));
  const float rut = 0.5f + 0.5f * std::sin((y * 6 + 0.3f * fbm(x, y, 4, 2, 13)) * 2 * kPi);
  c = times(c, 1.0f - 0.08f * rut * rut);
  const auto [cover, shade] = stones(x, y, 24, 0.28f, 0.35f, 14);
  if (cover > 0) c = mix(c, mix(rgb(96, 84, 70), rgb(176, 160, 138), shade), std::min(1.0f, cover * 3));
  return c;
}

// The bank under the track, seen side-on: layers of earth (bent a little), clay and
// grey rock, with stones bedded in them. Image rows run downwards.
Rgb earth(float x, float y) {
  const float bend = 0.08f * (fbm(x, y, 3, 3, 21) - 0.5f);
  const float layer = y * 4 + bend * 4;
  const float band = layer - std::floor(layer);
  const int which = static_cast<int>(std::floor(layer)) & 3;
  const std::array<Rgb, 4> layers{rgb(110, 76, 48), rgb(124, 88, 56), rgb(100, 72, 50), rgb(114, 90, 66)};
  Rgb c = mix(layers[static_cast<std::size_t>(which)], layers[static_cast<std::size_t>((which + 1) & 3)],
              std::clamp((band - 0.7f) / 0.3f, 0.0f, 1.0f));
  c = times(c, 0.8f + 0.3f * fbm(x, y, 8, 4, 22));
  const auto [cover, shade] = stones(x, y, 12, 0.4f, 0.22f, 23);
  if (cover > 0) {
    const Rgb stone = mix(rgb(84, 78, 72), rgb(132, 122, 110), shade);
    c = mix(c, times(stone, 0.75f + 0.4f * cover), std::min(1.0f, cover * 4));
  }
  const auto [grit, tone] = stones(x, y, 48, 0.3f, 0.3f, 24);
  if (grit > 0) c = times(c, 0.85f + 0.3f * tone);
  return c;
}

// The top edge of the bank: grass over dark topsoil that runs into the earth's colour
// at the bottom (v 0 at the surface, 1 half a metre down).
Rgb verge(float x, float y) {
  const float edge = 0.28f + 0.12f * fbm(x, 0.5f, 16, 3, 31) + 0.1f * (lattice(x, 0.5f, 64, 32) - 0.5f);
  const Rgb grass = mix(rgb(70, 120, 46), rgb(104, 150, 60), fbm(x, y, 16, 3, 33));
  const Rgb soil = mix(rgb(70, 50, 34), rgb(112, 78, 50), std::clamp((y - edge) / (1 - edge), 0.0f, 1.0f));
  Rgb c = y < edge ? grass : soil;
  if (y < 0.05f) c = mix(rgb(130, 170, 80), c, y / 0.05f);
  if (y >= edge && y < edge + 0.05f) c = times(c, 0.75f);
  return times(c, 0.9f + 0.2f * fbm(x, y, 32, 2, 34));
}

// Planks running along u, five to the picture, with grain, dark seams and nails.
Rgb wood(float x, float y) {
  const float row = y * 5;
  const int plank = static_cast<int>(std::floor(row));
  const float across = row - static_cast<float>(plank);
  const float tone = unit(hash(plank, 0, 41));
  Rgb c = mix(rgb(150, 104, 60), rgb(190, 140, 84), tone);
  const float grain = fbm(x * 0.25f + tone, y * 4, 4, 4, 42 + static_cast<std::uint32_t>(plank));
  c = times(c, 0.8f + 0.35f * (0.5f + 0.5f * std::sin((across * 3 + grain * 6) * 2 * kPi)) * 0.6f);
  if (across < 0.05f || across > 0.95f) c = times(c, 0.45f);
  const float nail = std::hypot((x - std::round(x * 2) / 2) * 5, across - 0.5f);
  if (nail < 0.06f) c = rgb(70, 66, 62);
  return c;
}

// Corrugated steel: ribs across u, light where they face up, with scuffs and rust
// (greyish, so the renderer's colour paints it).
Rgb metal(float x, float y) {
  const float rib = 0.5f + 0.5f * std::sin(x * 24 * 2 * kPi);
  float v = 0.72f + 0.22f * rib;
  v *= 0.92f + 0.12f * fbm(x, y, 16, 3, 51);
  Rgb c{v, v, v};
  const float rust = fbm(x, y, 6, 4, 52);
  if (rust > 0.62f) c = mix(c, rgb(120, 70, 40), (rust - 0.62f) * 3);
  if (y < 0.03f || y > 0.97f) c = times(c, 0.6f);
  return c;
}

// Pit water, side-on: a bright surface line at the top, then ripples fading into the
// deep (v 0 at the surface).
Rgb water(float x, float y) {
  const float wave = 0.5f + 0.5f * std::sin((x * 8 + 0.6f * fbm(x, y, 4, 3, 61)) * 2 * kPi);
  Rgb c = mix(rgb(40, 130, 190), rgb(12, 42, 86), std::pow(y, 0.7f));
  c = times(c, 0.9f + 0.2f * fbm(x * 2, y * 6, 8, 3, 62));
  const float streak = fbm(x * 0.5f, y * 8, 8, 2, 63);
  if (streak > 0.66f && y > 0.12f) c = mix(c, rgb(90, 170, 220), (streak - 0.66f) * 2.5f);
  const float top = 0.06f + 0.03f * wave;
  if (y < top) c = mix(rgb(210, 240, 255), rgb(90, 180, 230), y / top);
  return c;
}

// Warning stripes: yellow and black on the diagonal.
Rgb hazard(float x, float y) {
  const float d = (x + y) * 4;
  const bool dark = (static_cast<int>(std::floor(d)) & 1) != 0;
  Rgb c = dark ? rgb(30, 28, 26) : rgb(242, 196, 36);
  return times(c, 0.9f + 0.15f * fbm(x, y, 16, 3, 71));
}

// The meadow behind the track.
Rgb grass(float x, float y) {
  Rgb c = mix(rgb(86, 112, 52), rgb(124, 140, 70), fbm(x, y, 4, 4, 81));
  const float patch = fbm(x, y, 3, 3, 82);
  if (patch > 0.55f) c = mix(c, rgb(158, 146, 86), (patch - 0.55f) * 2.5f);
  if (patch < 0.35f) c = mix(c, rgb(62, 92, 44), (0.35f - patch) * 3);
  return times(c, 0.9f + 0.2f * fbm(x, y, 32, 2, 83));
}

// Grey rock for the walls of pits.
Rgb rock(float x, float y) {
  const float n = fbm(x, y, 4, 5, 91);
  Rgb c = mix(rgb(92, 84, 76), rgb(142, 130, 116), n);
  c = times(c, 0.85f + 0.25f * fbm(x, y, 24, 3, 93));
  const float crack = std::abs(fbm(x, y, 6, 3, 92) - 0.5f);
  if (crack < 0.015f) c = times(c, 0.7f + 20 * crack);
  const float ledge = y * 3 + 0.15f * fbm(x, y, 4, 2, 94);
  if (ledge - std::floor(ledge) < 0.04f) c = times(c, 0.7f);
  return c;
}

struct Named {
  std::string_view name;
  Rgb (*colour)(float, float);
};
constexpr std::array<Named, 9> kTextures{{{"trackdirt", trackDirt},
                                          {"earth", earth},
                                          {"verge", verge},
                                          {"wood", wood},
                                          {"metal", metal},
                                          {"water", water},
                                          {"hazard", hazard},
                                          {"grass", grass},
                                          {"rock", rock}}};

}  // namespace

std::vector<std::string_view> worldTextureNames() {
  std::vector<std::string_view> out;
  for (const Named& t : kTextures) out.push_back(t.name);
  return out;
}

PixelImage worldTexture(std::string_view name) {
  for (const Named& t : kTextures)
    if (t.name == name) return paint(t.colour);
  return {};
}

}  // namespace stuntline
