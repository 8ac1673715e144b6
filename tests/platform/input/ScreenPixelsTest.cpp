// The window's points in the drawing buffer's pixels: the interface's screen size and the
// mouse, on a screen of one pixel a point, a dense one, a scaled one, and one whose buffer
// size is not known.
#include <gtest/gtest.h>

#include "platform/input/ScreenPixels.hpp"

namespace stuntline::test {
namespace {

TEST(ScreenPixels, PointsBecomeTheBuffersPixels) {
  struct Case {
    const char* name;
    int points[2];
    int pixels[2];
    int size[2];   // the screen the interface is laid out in
    int mouse[2];  // a mouse position, points from the top left
    Vec2 pointer;  // where the game reads it: pixels from the bottom left
  };
  const Case cases[] = {
      {"one pixel a point", {1280, 720}, {1280, 720}, {1280, 720}, {640, 180}, {640, 540}},
      {"device pixel ratio 2", {1280, 720}, {2560, 1440}, {2560, 1440}, {640, 180}, {1280, 1080}},
      {"scaled 150%", {1280, 720}, {1920, 1080}, {1920, 1080}, {100, 0}, {150, 1080}},
      {"buffer not known", {1280, 720}, {0, 0}, {1280, 720}, {1280, 720}, {1280, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenPixels s = ScreenPixels::of(c.points[0], c.points[1], c.pixels[0], c.pixels[1]);
    EXPECT_EQ(s.width, c.size[0]);
    EXPECT_EQ(s.height, c.size[1]);
    EXPECT_EQ(s.pointer(c.mouse[0], c.mouse[1]), c.pointer);
  }
}

}  // namespace
}  // namespace stuntline::test
