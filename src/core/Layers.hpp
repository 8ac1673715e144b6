// The 32 named layers objects sit on. Physics filters by layer; ray casts skip the
// ignore-ray-cast layer by default.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace stuntline {

class LayerTable {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRayCast = 2;

  LayerTable() {
    names_[kDefault] = "Default";
    names_[1] = "TransparentFX";
    names_[kIgnoreRayCast] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
  }
  // Names layer `index`; an empty name frees the slot.
  void setName(int index, std::string name) {
    if (index >= 0 && index < kCount) names_[static_cast<std::size_t>(index)] = std::move(name);
  }
  const std::string& name(int index) const { return names_[static_cast<std::size_t>(index & 31)]; }
  std::optional<int> indexOf(std::string_view name) const {
    for (int i = 0; i < kCount; ++i)
      if (!name.empty() && names_[static_cast<std::size_t>(i)] == name) return i;
    return std::nullopt;
  }

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace stuntline
