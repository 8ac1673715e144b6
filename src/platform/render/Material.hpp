// What a renderer paints its mesh with: a colour and named texture slots ("_MainTex" is
// the main texture). Every renderer owns its own material, so setting a texture on one
// renderer at run time (the bike's chosen paint) changes no other.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/Math.hpp"

namespace stuntline {

inline constexpr std::string_view kMainTexture = "_MainTex";

class Material {
 public:
  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  // A texture under content/ (or "generated:NAME"); an empty name clears the slot.
  void setTexture(std::string_view slot, std::string texture) {
    if (texture.empty())
      textures_.erase(std::string(slot));
    else
      textures_[std::string(slot)] = std::move(texture);
  }
  // The slot's texture, or empty.
  std::string texture(std::string_view slot) const {
    auto it = textures_.find(std::string(slot));
    return it == textures_.end() ? std::string{} : it->second;
  }
  const std::string& mainTexture() const {
    static const std::string none;
    auto it = textures_.find(std::string(kMainTexture));
    return it == textures_.end() ? none : it->second;
  }

 private:
  Color color_;
  std::map<std::string, std::string> textures_;
};

}  // namespace stuntline
