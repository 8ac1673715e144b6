// Widget values: sliders and scrollbars stay in range, scroll views follow their
// scrollbar and the finger, text fields keep their limit.
#include "platform/ui/Button.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextInputField.hpp"
#include "testing/InterfaceFixture.hpp"

namespace stuntline {
namespace {

using WidgetsTest = InterfaceFixture;

TEST_F(WidgetsTest, SliderValueStaysInItsRange) {
  auto& s = place<Slider>("TrackSlider0", {500, 100}, {400, 20});
  struct Case {
    float min, max, set, want;
  };
  const Case cases[] = {
      {0, 1, 0.25f, 0.25f}, {0, 1, 2, 1}, {0, 1, -3, 0}, {-5, 5, -7, -5}, {0, 250, 251, 250}, {3, 3, 9, 3},
  };
  for (const Case& c : cases) {
    s.minValue = c.min;
    s.maxValue = c.max;
    s.setValue(c.set);
    EXPECT_EQ(s.value(), c.want) << c.min << ".." << c.max << " set " << c.set;
  }
  s.minValue = 0;
  s.maxValue = 100;
  s.setValue(80);
  s.maxValue = 50;  // the range shrinks under the value
  EXPECT_EQ(s.value(), 50);
  s.wholeNumbers = true;
  s.setValue(7.6f);
  EXPECT_EQ(s.value(), 8);

  s.wholeNumbers = false;
  s.maxValue = 10;
  frames();
  input_.fingerDown(0, {400, 100});  // a quarter along the 400-pixel bar from x = 300
  frames();
  EXPECT_FLOAT_EQ(s.value(), 2.5f);
  input_.fingerDown(0, {2000, 100});  // dragged far past the end
  frames();
  EXPECT_EQ(s.value(), 10);
}

TEST_F(WidgetsTest, ScrollbarValueStaysBetweenZeroAndOne) {
  auto& bar = place<Scrollbar>("LevelScrollbar", {500, 50}, {1000, 40});
  for (const auto& [set, want] : {std::pair{0.6f, 0.6f}, {0.8f, 0.8f}, {-0.1f, 0.0f}, {1.2f, 1.0f}}) {
    bar.setValue(set);
    EXPECT_FLOAT_EQ(bar.value(), want) << set;
  }
  bar.handleSize = 0.2f;
  bar.setValue(0);
  frames();
  input_.fingerDown(0, {50, 50});  // on the handle (x 0..200)
  frames();
  input_.fingerDown(0, {450, 50});  // 400 of the 800 free pixels
  frames();
  EXPECT_FLOAT_EQ(bar.value(), 0.5f);
}

TEST_F(WidgetsTest, ScrollViewFollowsItsScrollbarAndTheFinger) {
  auto& view = place<ScrollView>("Levels", {500, 500}, {1000, 400});
  auto& bar = place<Scrollbar>("LevelScrollbar", {500, 250}, {1000, 40});
  auto content = engine_.createObject("Content", &view.object());
  content->transform().setLocalPosition({0, 0, 0});
  view.content = content;
  view.scrollbar = bar.handleAs<Scrollbar>();
  view.contentLength = 3000;  // 2000 units to scroll
  int clicks = 0;
  auto& level = place<Button>("Level7", {500, 500}, {200, 200}, content.get());
  level.onClick.calls.push_back({level.handle(), "Button", "c", [&](Component&) { ++clicks; }});

  bar.setValue(0.25f);  // the game moves the scrollbar; the content follows
  frames();
  EXPECT_FLOAT_EQ(content->transform().localPosition().x, -500);

  bar.setValue(0);
  frames();
  input_.fingerDown(0, {500, 500});  // on the level button
  frames();
  for (float x = 480; x >= 100; x -= 20) {
    input_.fingerDown(0, {x, 500});
    frames();
  }
  input_.fingerUp(0);
  frames();
  EXPECT_EQ(clicks, 0) << "a drag that starts on a button scrolls instead of clicking";
  EXPECT_FLOAT_EQ(bar.value(), 400.0f / 2000.0f);
  EXPECT_FLOAT_EQ(content->transform().localPosition().x, -400);

  // Outside the viewport the content is clipped: neither drawn there nor pressable.
  bar.setValue(0);
  frames();
  level.object().transform().setLocalPosition({1600, 500, 0});
  frames();
  EXPECT_EQ(ui_.controlAt(engine_, {1600, 500}), nullptr);
  bool clipped = false;
  for (const auto& item : ui_.drawList().items) clipped = clipped || (item.clipped && item.clipMax.x == 1000);
  EXPECT_TRUE(clipped);
}

TEST_F(WidgetsTest, TextFieldKeepsItsCharacterLimit) {
  auto& field = place<TextInputField>("Nickname", {500, 500}, {400, 80});
  field.characterLimit = 6;
  field.typeAll("Valentino");
  EXPECT_EQ(field.text, "Valent");
  field.typeAll("Zoë");  // characters, not bytes
  EXPECT_EQ(field.text, "Zoë");
  field.characterLimit = 5;
  field.typeAll("ÅÅÅÅÅÅÅ");
  EXPECT_EQ(field.text, "ÅÅÅÅÅ");

  // Typing through the keyboard once the field is pressed.
  field.characterLimit = 4;
  field.typeAll("");
  frames();
  tap({500, 500});
  ASSERT_TRUE(field.focused());
  input_.typeText("ab");
  frames();
  input_.keyPress(276);  // caret left, between a and b
  frames();
  input_.keyRelease(276);
  input_.typeText("XYZ");  // room for two more
  frames();
  EXPECT_EQ(field.text, "aXYb");
  input_.keyPress(8);  // backspace
  frames();
  EXPECT_EQ(field.text, "aXb");
  tap({1500, 900});  // pressing elsewhere ends the edit
  EXPECT_FALSE(field.focused());
}

// The caret goes to the renderer with the text, at the cursor: it places it by the font's
// own glyph widths (a guess of a width per character put it inside the last letter).
TEST_F(WidgetsTest, TextFieldHandsItsCaretToTheRendererAtTheCursor) {
  place<TextInputField>("Nickname", {500, 500}, {400, 80});
  auto textItems = [&] {
    std::vector<DrawItem> texts;
    for (const auto& item : ui_.drawList().items)
      if (item.kind == DrawItem::Kind::Text) texts.push_back(item);
    return texts;
  };
  auto rects = [&] {
    std::size_t n = 0;
    for (const auto& item : ui_.drawList().items) n += item.kind == DrawItem::Kind::Rect ? 1 : 0;
    return n;
  };
  frames();
  ASSERT_EQ(textItems().size(), 1u);
  EXPECT_EQ(textItems()[0].caret, -1) << "no caret while the field is not being edited";
  const std::size_t background = rects();
  tap({500, 500});
  frames();
  EXPECT_EQ(textItems()[0].caret, 0) << "an empty field's caret";
  input_.typeText("Ada");
  frames();
  EXPECT_EQ(textItems()[0].text, "Ada");
  EXPECT_EQ(textItems()[0].caret, 3) << "after the last letter";
  EXPECT_EQ(rects(), background) << "no caret of its own guessed beside the text";
  input_.keyPress(276);  // caret left, between d and a
  frames();
  input_.keyRelease(276);
  EXPECT_EQ(textItems()[0].caret, 2);
  input_.keyPress(278);  // Home
  frames();
  input_.keyRelease(278);
  EXPECT_EQ(textItems()[0].caret, 0);
  tap({1500, 900});
  frames();
  EXPECT_EQ(textItems()[0].caret, -1);
}

}  // namespace
}  // namespace stuntline
