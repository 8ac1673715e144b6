// texturegen OUTDIR: writes the world's surface textures (WorldTextures.hpp) as
// OUTDIR/NAME.png.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "WorldTextures.hpp"

// Paints and writes one picture at a time, so a failure part way leaves the earlier files in place
// and returns 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: texturegen OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  try {
    // Kept inside the try because it throws if the folder can't be made; an existing folder is no
    // error.
    std::filesystem::create_directories(out);
    for (std::string_view name : stuntline::worldTextureNames())
      stuntline::writePng(out / (std::string(name) + ".png"), stuntline::worldTexture(name));
  } catch (const std::exception& e) {
    std::cerr << "texturegen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
