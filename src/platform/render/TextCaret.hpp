// Where a text field's caret stands in a line of text set in a TrueType font: after the
// advance of the characters before it, as SDL_ttf sets them, so the caret meets the glyphs
// that the renderer draws from the same font at the same size.
#pragma once

#include <cstddef>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace stuntline {

// Pixels from the left edge of `text` (UTF-8, one line) to a caret after its first
// `caret` characters; a caret past the end stands after the last one.
int caretAdvance(TTF_Font* font, std::string_view text, std::size_t caret);

}  // namespace stuntline
