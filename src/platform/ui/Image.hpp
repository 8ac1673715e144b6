// An image: a rectangle of flat colour, or a texture under content/ tinted by the colour.
#pragma once

#include "platform/ui/Widget.hpp"

namespace stuntline {

class Image : public Widget {
 public:
  static constexpr std::string_view kTypeName = "Image";
  static void describe(FieldList<Image>& f) {
    describeWidget(f);
    f.field("color", &Image::color).field("texture", &Image::texture);
  }
  Color color;
  AssetPath texture;
  void draw(DrawList& list, const WidgetPlace& at) const override {
    list.items.push_back(rect(at.rect, color, texture.path));
  }
};

}  // namespace stuntline
