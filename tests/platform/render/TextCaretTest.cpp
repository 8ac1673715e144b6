// The caret of a text field against the glyphs the renderer draws: set in the game's
// font, a caret after the whole text stands at the drawn text's right edge.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/GlRenderDevice.hpp"
#include "platform/render/TextCaret.hpp"

namespace stuntline {
namespace {

class TextCaret : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    font.reset(TTF_OpenFont(GlRenderDevice::kDefaultFont, 40));
    ASSERT_TRUE(font) << TTF_GetError();
  }
  void TearDown() override {
    font.reset();
    TTF_Quit();
  }
  // The width of the text as the renderer draws it (its rendered surface).
  int drawnWidth(const std::string& text) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        TTF_RenderUTF8_Blended(font.get(), text.c_str(), {255, 255, 255, 255}), SDL_FreeSurface);
    return s ? s->w : -1;
  }
  std::unique_ptr<TTF_Font, decltype(&TTF_CloseFont)> font{nullptr, TTF_CloseFont};
};

TEST_F(TextCaret, StandsAfterTheCharactersBeforeItAsTheFontSetsThem) {
  struct Case {
    std::string text;
    std::size_t caret;
    std::string before;  // what lies left of the caret
  };
  const Case cases[] = {{"Ada", 3, "Ada"}, {"Ada", 2, "Ad"}, {"Ada", 1, "A"},    {"Ada", 9, "Ada"},
                        {"Zoë", 3, "Zoë"}, {"Zoë", 2, "Zo"}, {"WWmm", 4, "WWmm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.caret));
    EXPECT_EQ(caretAdvance(font.get(), c.text, c.caret), drawnWidth(c.before));
  }
  EXPECT_EQ(caretAdvance(font.get(), "Ada", 0), 0);
  EXPECT_EQ(caretAdvance(font.get(), "", 0), 0);
}

TEST_F(TextCaret, AGuessOfHalfTheFontSizePerCharacterFallsInsideTheLastLetter) {
  // What the field drew before it handed the caret to the renderer: 20 px a character at
  // 40 px, which for "Ada" lands left of the last letter's right edge, between d and a.
  const int guess = 40 / 2 * 3;
  EXPECT_LT(guess, drawnWidth("Ada"));
  EXPECT_EQ(caretAdvance(font.get(), "Ada", 3), drawnWidth("Ada"));
}

}  // namespace
}  // namespace stuntline
