// png_check FILE R G B [MIN [MIN_ROWS]]: passes when the PNG is not blank (it holds many
// colours, not one flat fill) and at least MIN of its pixels (default 200) show the colour
// R G B; with MIN_ROWS, those pixels must also reach over at least that many rows (a label
// set on more than one line).
#include <cstdlib>
#include <iostream>
#include <set>

#include "platform/render/PixelImage.hpp"

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::cerr << "usage: png_check FILE R G B [MIN [MIN_ROWS]]\n";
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
  std::set<int> colours;
  const long least = argc >= 6 ? std::atol(argv[5]) : 200;
  const long minRows = argc == 7 ? std::atol(argv[6]) : 0;
  long matching = 0;
  long top = -1, bottom = -1;
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    const int r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
    colours.insert((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    if (std::abs(r - want[0]) <= 12 && std::abs(g - want[1]) <= 12 && std::abs(b - want[2]) <= 12) {
      ++matching;
      const long row = static_cast<long>(i / 4) / img.width;
      if (top < 0) top = row;
      bottom = row;
    }
  }
  const long rows = top < 0 ? 0 : bottom - top + 1;
  std::cout << argv[1] << ": " << img.width << "x" << img.height << ", " << colours.size() << " colours, "
            << matching << " pixels of the colour over " << rows << " rows\n";
  if (colours.size() < 50) {
    std::cerr << "png_check: the frame looks blank\n";
    return 1;
  }
  if (matching < least) {
    std::cerr << "png_check: the colour shows in " << matching << " pixels, fewer than " << least << "\n";
    return 1;
  }
  if (rows < minRows) {
    std::cerr << "png_check: the label's colour reaches over " << rows << " rows, not " << minRows << "\n";
    return 1;
  }
  return 0;
}
