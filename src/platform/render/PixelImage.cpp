/*
 * Reads image files into 8-bit RGBA pixels, checks them cheaply by their headers, writes PNGs and
 * draws a few small built-in patterns. File work goes through stb, and a failure there becomes a
 * PixelImageError.
 */
#include "platform/render/PixelImage.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <memory>

namespace stuntline {

namespace {
struct StbFree {
  void operator()(unsigned char* p) const { stbi_image_free(p); }
};
constexpr std::string_view kGenerated = "generated:";
}  // namespace

PixelImage readImage(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb convert to four channels whatever the file holds; n receives the file's
  // own count and is not used.
  std::unique_ptr<unsigned char, StbFree> pixels(stbi_load(file.c_str(), &w, &h, &n, 4));
  if (!pixels)
    throw PixelImageError(file.string() + ": " +
                          (stbi_failure_reason() ? stbi_failure_reason() : "unreadable"));
  PixelImage img;
  img.width = w;
  img.height = h;
  // Widening w before multiplying keeps the byte count out of int arithmetic.
  img.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * h * 4);
  return img;
}

void checkImage(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  // stbi_info reads the size without decoding the pixels, so checking a large picture stays quick.
  if (!stbi_info(file.c_str(), &w, &h, &n))
    throw PixelImageError(stbi_failure_reason() ? stbi_failure_reason() : "not an image");
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) throw PixelImageError("implausible image size");
}

void writePng(const std::filesystem::path& file, const PixelImage& image) {
  if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
    throw PixelImageError(file.string() + ": cannot be written");
}

bool isGeneratedImageName(std::string_view name) {
  if (!name.starts_with(kGenerated)) return false;
  const auto n = name.substr(kGenerated.size());
  return n == "white" || n == "checker" || n == "grid" || n == "dirt" || n == "sky";
}

// The prefix may be left out, and a name that matches no pattern gives plain white.
PixelImage generatedImage(std::string_view name) {
  const auto n = name.substr(name.starts_with(kGenerated) ? kGenerated.size() : 0);
  PixelImage img;
  img.width = img.height = 64;
  img.rgba.resize(64 * 64 * 4);
  std::uint32_t noise = 12345;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = &img.rgba[static_cast<std::size_t>(y * 64 + x) * 4];
      std::uint8_t v = 255;
      if (n == "checker") v = ((x / 8 + y / 8) % 2) ? 230 : 90;
      if (n == "grid") v = (x % 16 == 0 || y % 16 == 0) ? 70 : 220;
      if (n == "dirt") {
        noise = noise * 1664525u + 1013904223u;
        // The top five bits give 0 to 31, so dirt runs from 150 to 181; the fixed start value
        // makes the picture the same each time.
        v = static_cast<std::uint8_t>(150 + (noise >> 27));
      }
      // Brightness falls from 255 in the top row to 129 in row 63.
      if (n == "sky") v = static_cast<std::uint8_t>(255 - y * 2);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  return img;
}

}  // namespace stuntline
