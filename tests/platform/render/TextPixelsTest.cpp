// The size a text is set in: rounded, held under the largest size, and not drawn at all
// below the smallest (a label shrunk away leaves nothing on the screen).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/render/TextPixels.hpp"

namespace stuntline::test {
namespace {

TEST(TextPixels, RoundsHoldsUnderTheLargestAndDropsWhatIsTooSmall) {
  struct Case {
    float drawn;
    std::optional<int> pixels;
  };
  const Case cases[] = {
      {64.0f, 64},           {31.6f, 32},          {4.0f, 4},     {3.5f, 4},  // rounds up to the smallest
      {3.4f, std::nullopt},  {0.0f, std::nullopt},  // a label at the hidden end of its tween
      {-2.0f, std::nullopt}, {NAN, std::nullopt},  {256.4f, 256}, {4000.0f, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    EXPECT_EQ(textPixels(c.drawn), c.pixels);
  }
}

}  // namespace
}  // namespace stuntline::test
