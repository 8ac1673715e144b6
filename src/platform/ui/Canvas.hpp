// The canvas: the root of an interface laid out for a reference resolution (1920 × 1080).
// Each frame it scales itself to the screen, so its children, placed in reference units
// from the bottom-left corner, land on the same spot of any screen. The scale blends the
// width and height ratios (geometrically) by `matchWidthOrHeight`: 0 width, 1 height.
// Canvases at the root of their tree are drawn, and take presses, in the order of
// `sortOrder` (higher over lower), and in hierarchy order where it is the same.
#pragma once

#include "core/Component.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class Canvas : public Component {
 public:
  static constexpr std::string_view kTypeName = "Canvas";
  static void describe(FieldList<Canvas>& f) {
    f.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
  }
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;

  float scaleFor(int screenWidth, int screenHeight) const;
  void fit(int screenWidth, int screenHeight);
  void onBecameLive() override;
  void onBecameDormant() override;
};

}  // namespace stuntline
