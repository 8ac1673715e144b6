// The interface is laid out and drawn in the pixels of the window's drawing buffer; the
// window system gives the window's size and the mouse in its own points, each more than a
// pixel on a dense screen (a browser's device pixel ratio of 2, a desktop scaled 150%).
// Laid out in points, the interface would fill only part of the buffer, drawn small.
// ScreenPixels turns the window's points into the buffer's pixels.
#pragma once

#include "core/Math.hpp"

namespace stuntline {

struct ScreenPixels {
  int width = 1920, height = 1080;  // the drawing buffer, in pixels
  Vec2 perPoint{1, 1};              // pixels to a point, across and up

  // From the window's size in points and its buffer's in pixels; a size not known (0)
  // counts as one pixel to a point.
  static ScreenPixels of(int pointsWide, int pointsHigh, int pixelsWide, int pixelsHigh) {
    ScreenPixels s;
    s.width = pixelsWide > 0 ? pixelsWide : pointsWide;
    s.height = pixelsHigh > 0 ? pixelsHigh : pointsHigh;
    if (pointsWide > 0 && pixelsWide > 0)
      s.perPoint.x = static_cast<float>(pixelsWide) / static_cast<float>(pointsWide);
    if (pointsHigh > 0 && pixelsHigh > 0)
      s.perPoint.y = static_cast<float>(pixelsHigh) / static_cast<float>(pointsHigh);
    return s;
  }
  // A mouse position in points from the window's top left, as the game reads pointers: in
  // pixels from the bottom left.
  Vec2 pointer(int x, int y) const {
    return {static_cast<float>(x) * perPoint.x,
            static_cast<float>(height) - static_cast<float>(y) * perPoint.y};
  }
};

}  // namespace stuntline
