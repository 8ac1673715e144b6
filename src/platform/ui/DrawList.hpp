// What the interface draws in a frame, back to front, in screen pixels (x right, y up
// from the bottom-left corner). The canvas fills it; the renderer draws it over the world.
#pragma once

#include <string>
#include <vector>

#include "core/Math.hpp"

namespace stuntline {

struct DrawItem {
  enum class Kind { Rect, Text };
  enum class Align { Left, Center, Right };
  Kind kind = Kind::Rect;
  Vec2 min{0, 0};  // bottom-left corner, pixels
  Vec2 max{0, 0};  // top-right corner, pixels
  Color color;
  std::string texture;  // Rect: a texture under content/, or empty for flat colour
  std::string text;     // Text: the string, drawn inside [min, max]
  float fontSize = 32;  // Text: pixels
  Align align = Align::Center;
  // Text: a text field's caret, drawn by the renderer after this many characters of the
  // text as its font sets them (-1: no caret). Only the renderer knows the glyphs' widths.
  int caret = -1;
  // When set, only the part inside [clipMin, clipMax] shows (the viewport of a scroll view).
  bool clipped = false;
  Vec2 clipMin{0, 0};
  Vec2 clipMax{0, 0};
};

struct DrawList {
  std::vector<DrawItem> items;
  void clear() { items.clear(); }
};

// Offered by the interface service; the renderer finds it with engine.service<UiDrawSource>().
class UiDrawSource {
 public:
  virtual ~UiDrawSource() = default;
  // The interface as of the last interface pass.
  virtual const DrawList& drawList() const = 0;
};

}  // namespace stuntline
