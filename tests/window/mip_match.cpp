// The texture levels the game makes on the CPU against the ones the OpenGL driver makes
// itself (glGenerateMipmap), read back: run under Xvfb with software OpenGL, they must be
// the same to the bit for square, long, odd and one-texel-wide sizes, so that drawing
// with either gives the same pictures. Exit status 0 when every level matches.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "platform/render/MipLevels.hpp"

using stuntline::PixelImage;

namespace {

using GenerateMipmap = void (*)(GLenum);

// Texels of every value, the same each run.
PixelImage noise(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  PixelImage img{w, h, {}};
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (auto& v : img.rgba) v = static_cast<std::uint8_t>(random() & 255);
  return img;
}

// How many bytes of the levels the driver makes from `img` differ from mipLevels's.
long differing(const PixelImage& img, GenerateMipmap generate) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img.rgba.data());
  generate(GL_TEXTURE_2D);
  long bad = 0;
  GLint level = 0;
  for (const PixelImage& mine : stuntline::mipLevels(img)) {
    ++level;
    std::vector<std::uint8_t> theirs(mine.rgba.size());
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
    for (std::size_t i = 0; i < theirs.size(); ++i) bad += theirs[i] != mine.rgba[i];
  }
  glDeleteTextures(1, &t);
  return bad;
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "mip_match: no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("mip_match", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  const auto generate = reinterpret_cast<GenerateMipmap>(SDL_GL_GetProcAddress("glGenerateMipmap"));
  if (!context || !generate) {
    std::fprintf(stderr, "mip_match: no OpenGL 3.3 context: %s\n", SDL_GetError());
    return 1;
  }
  const std::pair<int, int> sizes[] = {{256, 256}, {64, 16}, {480, 300}, {37, 23}, {5, 3}, {1, 7}, {300, 1}};
  int failed = 0;
  unsigned seed = 1;
  for (const auto& [w, h] : sizes) {
    const long bad = differing(noise(w, h, seed++), generate);
    std::printf("%d x %d: %ld bytes of the smaller levels differ\n", w, h, bad);
    failed += bad != 0;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return failed == 0 ? 0 : 1;
}
