// A text input field: pressing it gives it the keyboard; typed text goes in at the caret,
// Backspace and Delete remove, Left, Right, Home and End move the caret, Return ends the
// edit. `characterLimit` (0 for none) caps the length in characters, also for text set
// as typed. `onValueChanged` runs after each change, `onEndEdit` when the edit ends.
#pragma once

#include <cstddef>

#include "platform/ui/Control.hpp"

namespace stuntline {

class TextInputField : public Control {
 public:
  static constexpr std::string_view kTypeName = "TextInputField";
  static void describe(FieldList<TextInputField>& f) {
    describeControl(f);
    f.field("text", &TextInputField::text)
        .field("placeholder", &TextInputField::placeholder)
        .field("characterLimit", &TextInputField::characterLimit)
        .field("color", &TextInputField::color)
        .field("textColor", &TextInputField::textColor)
        .field("fontSize", &TextInputField::fontSize)
        .field("onValueChanged", &TextInputField::onValueChanged)
        .field("onEndEdit", &TextInputField::onEndEdit);
  }
  std::string text;
  std::string placeholder;
  int characterLimit = 0;
  Color color{1, 1, 1, 1};
  Color textColor{0, 0, 0, 1};
  float fontSize = 32;
  HandlerBinding onValueChanged;
  HandlerBinding onEndEdit;

  bool focused() const { return focused_; }
  std::size_t caret() const { return caret_; }  // in characters
  void focus();
  void endEdit();
  // Inserts UTF-8 text at the caret, as far as the limit allows.
  void insert(std::string_view utf8);
  void backspace();
  void deleteForward();
  void moveCaret(long by);
  void caretHome() { caret_ = 0; }
  void caretEnd();
  // The whole text replaced as if typed: cleared, then typed, limit applied.
  void typeAll(std::string_view utf8);

  void pressAt(Vec2) override { focus(); }
  void draw(DrawList& list, const WidgetPlace& at) const override;

 private:
  bool focused_ = false;
  std::size_t caret_ = 0;
};

// Characters (code points) in UTF-8 text, and the byte offset of character `index`.
std::size_t utf8Length(std::string_view s);
std::size_t utf8Offset(std::string_view s, std::size_t index);

}  // namespace stuntline
