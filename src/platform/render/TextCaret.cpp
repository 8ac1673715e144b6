#include "platform/render/TextCaret.hpp"

#include <SDL2/SDL_ttf.h>

#include <string>

namespace stuntline {

int caretAdvance(TTF_Font* font, std::string_view text, std::size_t caret) {
  // The bytes of the first `caret` characters (a character's continuation bytes are
  // 10xxxxxx).
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    if (seen++ == caret) break;
  }
  if (end == 0 || !font) return 0;
  const std::string before(text.substr(0, end));
  int width = 0, height = 0;
  if (TTF_SizeUTF8(font, before.c_str(), &width, &height) != 0) return 0;
  return width;
}

}  // namespace stuntline
