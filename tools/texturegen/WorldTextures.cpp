#include "WorldTextures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace stuntline {

namespace {

constexpr int kSize = 256;
constexpr float kGrain = 0.12f;  // the texels' grain: up to 6% either way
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
      Rgb c = colour((static_cast<float>(x) + 0.5f) / kSize, (static_cast<float>(y) + 0.5f) / kSize);
      // A fine grain on every texel, a little apart in each channel, as real surfaces have:
      // it keeps large surfaces from turning into flat bands of one colour.
      c.r *= 1 + kGrain * (unit(hash(x, y, 901)) - 0.5f);
      c.g *= 1 + kGrain * (unit(hash(x, y, 902)) - 0.5f);
      c.b *= 1 + kGrain * (unit(hash(x, y, 903)) - 0.5f);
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

// The top band of a bank (v 0 at the surface, 1 half a metre down): a ragged cover over
// soil that runs into the bank's colour at the bottom. Each world's verge is one of these.
Rgb edgeBand(float x, float y, Rgb coverA, Rgb coverB, Rgb soilA, Rgb soilB, std::uint32_t seed) {
  const float edge =
      0.26f + 0.12f * fbm(x, 0.5f, 16, 3, seed) + 0.1f * (lattice(x, 0.5f, 64, seed + 1) - 0.5f);
  const Rgb cover = mix(coverA, coverB, fbm(x, y, 16, 3, seed + 2));
  const Rgb soil = mix(soilA, soilB, std::clamp((y - edge) / (1 - edge), 0.0f, 1.0f));
  Rgb c = y < edge ? cover : soil;
  if (y >= edge && y < edge + 0.05f) c = times(c, 0.75f);
  return times(c, 0.9f + 0.2f * fbm(x, y, 32, 2, seed + 3));
}

// Side-on rock in layers of the given colours, each band bent and weathered, with cracks:
// the banks and walls of the canyon, the quarry and the pass. Image rows run downwards.
Rgb strata(float x, float y, const std::array<Rgb, 4>& layers, float bands, std::uint32_t seed) {
  const float bend = 0.1f * (fbm(x, y, 3, 3, seed) - 0.5f);
  const float layer = y * bands + bend * bands;
  const float band = layer - std::floor(layer);
  const int which = static_cast<int>(std::floor(layer)) & 3;
  Rgb c = mix(layers[static_cast<std::size_t>(which)], layers[static_cast<std::size_t>((which + 1) & 3)],
              std::clamp((band - 0.75f) / 0.25f, 0.0f, 1.0f));
  c = times(c, 0.78f + 0.34f * fbm(x, y, 8, 4, seed + 1));
  const float crack = std::abs(fbm(x * 0.5f, y, 6, 3, seed + 2) - 0.5f);
  if (crack < 0.012f) c = times(c, 0.6f + 30 * crack);
  if (band < 0.04f) c = times(c, 0.72f);
  return c;
}

// Loose stone chips over grey dust: the quarry's haul road.
Rgb gravel(float x, float y) {
  Rgb c = mix(rgb(128, 122, 112), rgb(168, 160, 146), fbm(x, y, 4, 5, 101));
  const auto [cover, shade] = stones(x, y, 40, 0.42f, 0.75f, 102);
  if (cover > 0) c = mix(c, mix(rgb(92, 88, 84), rgb(200, 194, 182), shade), std::min(1.0f, cover * 2.5f));
  const float rut = 0.5f + 0.5f * std::sin((y * 4 + 0.3f * fbm(x, y, 4, 2, 103)) * 2 * kPi);
  return times(c, 1.0f - 0.07f * rut * rut);
}

// The quarry's cut stone, pale grey and buff in thick benches with drill marks.
Rgb stone(float x, float y) {
  Rgb c =
      strata(x, y, {rgb(150, 146, 136), rgb(176, 168, 150), rgb(132, 130, 126), rgb(164, 152, 128)}, 3, 111);
  const float drill = std::abs(std::sin(x * 20 * kPi));
  if (drill < 0.05f) c = times(c, 0.82f);
  return c;
}

Rgb gravelVerge(float x, float y) {
  return edgeBand(x, y, rgb(150, 144, 132), rgb(190, 182, 166), rgb(120, 114, 104), rgb(150, 146, 136), 121);
}

// Red desert sand of the canyon's trail, rippled by the wind, with pebbles.
Rgb sand(float x, float y) {
  Rgb c = mix(rgb(178, 98, 58), rgb(214, 140, 86), fbm(x, y, 4, 5, 131));
  const float ripple = 0.5f + 0.5f * std::sin((x * 14 + y * 3 + 0.8f * fbm(x, y, 4, 3, 132)) * 2 * kPi);
  c = times(c, 0.92f + 0.1f * ripple);
  const auto [cover, shade] = stones(x, y, 28, 0.22f, 0.2f, 133);
  if (cover > 0) c = mix(c, mix(rgb(110, 54, 36), rgb(170, 100, 70), shade), std::min(1.0f, cover * 3));
  return c;
}

// The canyon's red rock in bands of rust, salmon and cream.
Rgb redRock(float x, float y) {
  return strata(x, y, {rgb(164, 72, 42), rgb(196, 112, 70), rgb(142, 60, 38), rgb(214, 150, 104)}, 5, 141);
}

Rgb sandVerge(float x, float y) {
  return edgeBand(x, y, rgb(196, 120, 72), rgb(224, 156, 96), rgb(150, 70, 44), rgb(172, 82, 50), 151);
}

// Dark asphalt with light grit and a worn white line along it.
Rgb asphalt(float x, float y) {
  Rgb c = mix(rgb(44, 46, 50), rgb(70, 72, 76), fbm(x, y, 4, 4, 161));
  const auto [grit, tone] = stones(x, y, 64, 0.35f, 0.6f, 162);
  if (grit > 0) c = mix(c, mix(rgb(40, 40, 42), rgb(128, 128, 124), tone), std::min(1.0f, grit * 2));
  const float line = std::abs(y - 0.5f);
  if (line < 0.03f && fbm(x, y, 16, 2, 163) > 0.3f) c = mix(c, rgb(210, 206, 190), 0.8f);
  return c;
}

// Poured concrete in slabs, with seams, stains and tie holes: the quay wall.
Rgb concrete(float x, float y) {
  Rgb c = mix(rgb(140, 140, 136), rgb(176, 174, 166), fbm(x, y, 4, 5, 171));
  const float stain = fbm(x, y * 0.5f, 3, 3, 172);
  if (stain > 0.55f) c = times(c, 1.0f - (stain - 0.55f) * 0.9f);
  const float sx = x * 2 - std::floor(x * 2), sy = y * 2 - std::floor(y * 2);
  if (sx < 0.012f || sy < 0.012f) c = times(c, 0.6f);
  if (std::hypot(sx - 0.25f, (sy - 0.5f) * 0.7f) < 0.02f ||
      std::hypot(sx - 0.75f, (sy - 0.5f) * 0.7f) < 0.02f)
    c = times(c, 0.45f);
  // Weed and algae along the bottom of each slab.
  if (sy > 0.85f) c = mix(c, rgb(70, 84, 60), (sy - 0.85f) * 3 * fbm(x, y, 16, 2, 173));
  return c;
}

// A kerb of concrete blocks painted in alternate red and white, over the slab's edge.
Rgb kerb(float x, float y) {
  const bool red = (static_cast<int>(std::floor(x * 4)) & 1) != 0;
  Rgb top = red ? rgb(186, 48, 40) : rgb(226, 224, 216);
  top = times(top, 0.88f + 0.16f * fbm(x, y, 16, 3, 181));
  if (y < 0.3f) return top;
  return concrete(x, y);
}

// Open water seen from above at a low angle: rolling swell, glints and foam streaks.
Rgb sea(float x, float y) {
  const float swell = fbm(x, y, 4, 5, 191);
  Rgb c = mix(rgb(22, 70, 108), rgb(52, 120, 150), swell);
  const float wave = 0.5f + 0.5f * std::sin((y * 16 + 1.5f * fbm(x, y, 4, 3, 192)) * 2 * kPi);
  c = times(c, 0.86f + 0.22f * wave);
  const float glint = fbm(x * 2, y * 2, 16, 2, 193);
  if (glint > 0.68f) c = mix(c, rgb(200, 226, 236), (glint - 0.68f) * 2.2f);
  return c;
}

// Packed snow of the pass's road: white with blue shade, tyre ruts and a little grit.
Rgb snowTrack(float x, float y) {
  Rgb c = mix(rgb(200, 210, 226), rgb(240, 244, 250), fbm(x, y, 4, 5, 201));
  const float rut = 0.5f + 0.5f * std::sin((y * 5 + 0.3f * fbm(x, y, 4, 2, 202)) * 2 * kPi);
  c = mix(c, rgb(168, 184, 210), 0.3f * rut * rut * rut);
  const auto [grit, tone] = stones(x, y, 48, 0.25f, 0.2f, 203);
  if (grit > 0) c = mix(c, mix(rgb(90, 92, 100), rgb(150, 150, 156), tone), std::min(1.0f, grit * 2));
  return c;
}

// Dark rock of the mountain with snow caught on every ledge.
Rgb snowRock(float x, float y) {
  Rgb c = strata(x, y, {rgb(84, 86, 96), rgb(108, 108, 116), rgb(72, 74, 84), rgb(98, 96, 102)}, 4, 211);
  const float layer = y * 4 + 0.1f * 4 * (fbm(x, y, 3, 3, 211) - 0.5f);
  const float band = layer - std::floor(layer);
  const float drift = fbm(x, y, 8, 3, 212);
  if (band < 0.22f * drift + 0.06f) c = mix(c, rgb(232, 238, 248), 0.9f);
  return c;
}

Rgb snowVerge(float x, float y) {
  return edgeBand(x, y, rgb(226, 234, 246), rgb(250, 252, 255), rgb(96, 98, 108), rgb(84, 86, 96), 221);
}

// Snow fields behind the track: soft drifts in white and pale blue.
Rgb snow(float x, float y) {
  Rgb c = mix(rgb(196, 210, 232), rgb(246, 250, 255), fbm(x, y, 4, 5, 231));
  const float sparkle = unit(hash(static_cast<int>(x * kSize), static_cast<int>(y * kSize), 232));
  if (sparkle > 0.985f) c = rgb(255, 255, 255);
  return c;
}

// Sooty brick of the yard's walls and the track's bank there, in running bond.
Rgb brick(float x, float y) {
  const float row = y * 16;
  const int r = static_cast<int>(std::floor(row));
  const float bx = x * 8 + (r & 1) * 0.5f;
  const int b = static_cast<int>(std::floor(bx));
  const float u = bx - static_cast<float>(b), v = row - static_cast<float>(r);
  if (u < 0.06f || v < 0.12f) return times(rgb(120, 116, 108), 0.8f + 0.3f * fbm(x, y, 32, 2, 241));
  Rgb c = mix(rgb(120, 52, 38), rgb(164, 80, 56), unit(hash(b, r, 242)));
  c = times(c, 0.8f + 0.3f * fbm(x, y, 16, 3, 243));
  const float soot = fbm(x, y, 3, 3, 244);
  if (soot > 0.5f) c = times(c, 1.0f - (soot - 0.5f) * 1.2f);
  return c;
}

// A building's face at night: dark panels with windows in rows, some lit warm, some cool,
// some dark (the renderer's colour lifts the lit ones to a glow).
Rgb windows(float x, float y) {
  const float gx = x * 8, gy = y * 8;
  const int i = static_cast<int>(std::floor(gx)), j = static_cast<int>(std::floor(gy));
  const float u = gx - static_cast<float>(i), v = gy - static_cast<float>(j);
  Rgb wall = times(mix(rgb(24, 26, 34), rgb(40, 42, 52), fbm(x, y, 8, 3, 251)), 1.0f);
  if (u < 0.18f || u > 0.82f || v < 0.22f || v > 0.8f) return wall;
  const float lit = unit(hash(i, j, 252));
  if (lit < 0.42f) return mix(rgb(14, 16, 24), rgb(30, 34, 46), v);
  const Rgb warm = mix(rgb(255, 200, 110), rgb(255, 236, 170), unit(hash(i, j, 253)));
  const Rgb cool = rgb(170, 210, 255);
  const Rgb light = lit > 0.85f ? cool : warm;
  return times(light, 0.8f + 0.2f * (1 - v));
}

// The start's and finish's chequered flag: black and white squares, a little weathered.
Rgb chequer(float x, float y) {
  const bool dark = ((static_cast<int>(std::floor(x * 8)) + static_cast<int>(std::floor(y * 8))) & 1) != 0;
  const Rgb c = dark ? rgb(26, 26, 30) : rgb(240, 240, 236);
  return times(c, 0.9f + 0.15f * fbm(x, y, 16, 3, 271));
}

// Puffy white with soft grey shading for the sky's clouds, sun and moon.
Rgb cloud(float x, float y) {
  const float n = fbm(x, y, 4, 5, 261);
  Rgb c = mix(rgb(200, 206, 220), rgb(255, 255, 255), n);
  return times(c, 0.92f + 0.1f * fbm(x, y, 16, 2, 262));
}

struct Named {
  std::string_view name;
  Rgb (*colour)(float, float);
};
constexpr std::array<Named, 27> kTextures{{{"trackdirt", trackDirt},
                                           {"earth", earth},
                                           {"verge", verge},
                                           {"wood", wood},
                                           {"metal", metal},
                                           {"water", water},
                                           {"hazard", hazard},
                                           {"grass", grass},
                                           {"rock", rock},
                                           {"gravel", gravel},
                                           {"stone", stone},
                                           {"gravelverge", gravelVerge},
                                           {"sand", sand},
                                           {"redrock", redRock},
                                           {"sandverge", sandVerge},
                                           {"asphalt", asphalt},
                                           {"concrete", concrete},
                                           {"kerb", kerb},
                                           {"sea", sea},
                                           {"snowtrack", snowTrack},
                                           {"snowrock", snowRock},
                                           {"snowverge", snowVerge},
                                           {"snow", snow},
                                           {"brick", brick},
                                           {"windows", windows},
                                           {"chequer", chequer},
                                           {"cloud", cloud}}};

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
