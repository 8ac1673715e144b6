// A texture's smaller levels made on the CPU: the chain of sizes down to one texel, a
// level half as wide from its two-by-two texels, rounded across then down as the
// renderer's own generation rounds, odd sizes scaled with the edge held, and a flat
// colour kept flat at every level.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/render/MipLevels.hpp"

namespace stuntline {
namespace {

PixelImage filled(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  PixelImage img{w, h, {}};
  for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
  return img;
}

TEST(MipLevels, TheChainHalvesEachSideRoundedDownToOneTexel) {
  const struct {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  } cases[] = {
      {1, 1, {}},
      {2, 2, {{1, 1}}},
      {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
      {480, 300, {{240, 150}, {120, 75}, {60, 37}, {30, 18}, {15, 9}, {7, 4}, {3, 2}, {1, 1}}},
      {5, 1, {{2, 1}, {1, 1}}},
  };
  for (const auto& c : cases) {
    const auto levels = mipLevels(filled(c.w, c.h, 1, 2, 3, 4));
    std::vector<std::pair<int, int>> sizes;
    for (const auto& l : levels) {
      sizes.emplace_back(l.width, l.height);
      EXPECT_EQ(l.rgba.size(), static_cast<std::size_t>(l.width) * l.height * 4);
    }
    EXPECT_EQ(sizes, c.sizes) << c.w << " x " << c.h;
  }
}

TEST(MipLevels, AnEvenLevelIsTwoByTwoTexelsRoundedAcrossThenDown) {
  // 4 x 2 texels, red only. The left block 0 10 / 20 31: across 5 and 25.5 -> 26, down
  // 15.5 -> 16, where the plain mean 15.25 would give 15.
  // The right block 255 255 / 0 1: 255 and 0.5 -> 1, down 128.
  PixelImage img = filled(4, 2, 0, 0, 0, 255);
  const int reds[8] = {0, 10, 255, 255, 20, 31, 0, 1};
  for (int i = 0; i < 8; ++i) img.rgba[static_cast<std::size_t>(i) * 4] = static_cast<std::uint8_t>(reds[i]);
  const PixelImage half = halfSize(img);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(half.rgba[0], 16);
  EXPECT_EQ(half.rgba[4], 128);
  EXPECT_EQ(half.rgba[3], 255);  // alpha alike
}

TEST(MipLevels, AnOddRowIsSampledAtEachTexelsCentreWithTheEdgeHeld) {
  // Five texels 0, 50, 100, 150, 200 to two: centres at 0.75 and 3.25 source texels,
  // weights 192 and 64 of 256.
  PixelImage img = filled(5, 1, 0, 0, 0, 0);
  for (int i = 0; i < 5; ++i) img.rgba[static_cast<std::size_t>(i) * 4] = static_cast<std::uint8_t>(50 * i);
  const PixelImage half = halfSize(img);
  ASSERT_EQ(half.width, 2);
  EXPECT_EQ(half.rgba[0], 38);   // 37.5 rounds up
  EXPECT_EQ(half.rgba[4], 163);  // 162.5 rounds up
}

TEST(MipLevels, AFlatColourStaysFlatAtEveryLevel) {
  for (const PixelImage& l : mipLevels(filled(37, 23, 9, 99, 199, 128)))
    for (std::size_t i = 0; i < l.rgba.size(); i += 4) {
      ASSERT_EQ(l.rgba[i], 9);
      ASSERT_EQ(l.rgba[i + 1], 99);
      ASSERT_EQ(l.rgba[i + 2], 199);
      ASSERT_EQ(l.rgba[i + 3], 128);
    }
}

TEST(MipLevels, AnEmptyImageHasNoLevels) { EXPECT_TRUE(mipLevels(PixelImage{}).empty()); }

}  // namespace
}  // namespace stuntline
