// png_check FILE R G B [X0 Y0 X1 Y1]: passes when the PNG is not blank (it holds many
// colours, not one flat fill) and some of its pixels show the colour R G B (the demo
// label's colour) — anywhere, or inside the box from (X0, Y0) to (X1, Y1) in pixels from
// the top-left corner when one is given (where a bent model must reach).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include "platform/render/PixelImage.hpp"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 9) {
    std::cerr << "usage: png_check FILE R G B [X0 Y0 X1 Y1]\n";
    return 2;
  }
  stuntline::PixelImage img;
  try {
    img = stuntline::readImage(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "png_check: " << e.what() << '\n';
    return 1;
  }
  const int want[3] = {std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
  int box[4] = {0, 0, img.width, img.height};
  if (argc == 9)
    for (int i = 0; i < 4; ++i) box[i] = std::atoi(argv[5 + i]);
  std::set<int> colours;
  std::map<int, long> inBox;
  long matching = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
      const int r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
      const int key = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
      colours.insert(key);
      if (x < box[0] || x >= box[2] || y < box[1] || y >= box[3]) continue;
      ++inBox[key];
      if (std::abs(r - want[0]) <= 12 && std::abs(g - want[1]) <= 12 && std::abs(b - want[2]) <= 12)
        ++matching;
    }
  }
  const auto common = std::max_element(inBox.begin(), inBox.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
  std::cout << argv[1] << ": " << img.width << "x" << img.height << ", " << colours.size() << " colours, "
            << matching << " pixels of the colour wanted";
  if (common != inBox.end())
    std::cout << "; the box's commonest colour is about " << ((common->first >> 10) << 3) << ' '
              << (((common->first >> 5) & 31) << 3) << ' ' << ((common->first & 31) << 3);
  std::cout << '\n';
  if (colours.size() < 50) {
    std::cerr << "png_check: the frame looks blank\n";
    return 1;
  }
  if (matching < 200) {
    std::cerr << "png_check: the colour wanted is not in the " << (argc == 9 ? "box" : "frame") << '\n';
    return 1;
  }
  return 0;
}
