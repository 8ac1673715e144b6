// png_check FILE R G B [--min N] [--rows N] [--box X0 Y0 X1 Y1]: passes when the PNG is
// not blank (it holds many colours, not one flat fill) and at least N pixels (--min,
// default 200) show the colour R G B, anywhere or inside the box from (X0, Y0) to
// (X1, Y1) in pixels from the top-left corner (where a bent model must reach); with --rows,
// those pixels must also reach over at least that many rows (a label set on two lines).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "platform/render/PixelImage.hpp"

namespace {

constexpr const char* kUsage = "usage: png_check FILE R G B [--min N] [--rows N] [--box X0 Y0 X1 Y1]\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << kUsage;
    return 2;
  }
  long least = 200, minRows = 0;
  bool boxed = false;
  int box[4] = {0, 0, 0, 0};
  for (int a = 5; a < argc; ++a) {
    const std::string opt = argv[a];
    const int values = opt == "--box" ? 4 : (opt == "--min" || opt == "--rows") ? 1 : -1;
    if (values < 0 || a + values >= argc) {
      std::cerr << "png_check: '" << opt << "' is not an option or lacks its value\n" << kUsage;
      return 2;
    }
    if (opt == "--min") least = std::atol(argv[++a]);
    if (opt == "--rows") minRows = std::atol(argv[++a]);
    if (opt == "--box") {
      boxed = true;
      for (int i = 0; i < 4; ++i) box[i] = std::atoi(argv[++a]);
    }
  }
  stuntline::PixelImage img;
  try {
    img = stuntline::readImage(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "png_check: " << e.what() << '\n';
    return 1;
  }
  if (!boxed) {
    box[2] = img.width;
    box[3] = img.height;
  }
  const int want[3] = {std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
  std::set<int> colours;
  std::map<int, long> inBox;
  long matching = 0, top = -1, bottom = -1;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
      const int r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
      const int key = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
      colours.insert(key);
      if (x < box[0] || x >= box[2] || y < box[1] || y >= box[3]) continue;
      ++inBox[key];
      if (std::abs(r - want[0]) <= 12 && std::abs(g - want[1]) <= 12 && std::abs(b - want[2]) <= 12) {
        ++matching;
        if (top < 0) top = y;
        bottom = y;
      }
    }
  }
  const long rows = top < 0 ? 0 : bottom - top + 1;
  const auto common = std::max_element(inBox.begin(), inBox.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
  std::cout << argv[1] << ": " << img.width << "x" << img.height << ", " << colours.size() << " colours, "
            << matching << " pixels of the colour over " << rows << " rows";
  if (common != inBox.end())
    std::cout << "; the " << (boxed ? "box's" : "frame's") << " commonest colour is about "
              << ((common->first >> 10) << 3) << ' ' << (((common->first >> 5) & 31) << 3) << ' '
              << ((common->first & 31) << 3);
  std::cout << '\n';
  if (colours.size() < 50) {
    std::cerr << "png_check: the frame looks blank\n";
    return 1;
  }
  if (matching < least) {
    std::cerr << "png_check: the colour shows in " << matching << " pixels of the "
              << (boxed ? "box" : "frame") << ", fewer than " << least << "\n";
    return 1;
  }
  if (rows < minRows) {
    std::cerr << "png_check: the colour reaches over " << rows << " rows, not " << minRows << "\n";
    return 1;
  }
  return 0;
}
