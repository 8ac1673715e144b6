/*
 * Edits UTF-8 text around a caret counted in characters, turning it into byte offsets only where
 * the string is cut or extended. The text can be changed from outside, so the editing methods
 * first bring the caret back within it. Bindings run after the field's own state is up to date.
 */
#include "platform/ui/TextInputField.hpp"

#include <algorithm>

namespace stuntline {

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += continuation(c) ? 0 : 1;
  return n;
}

// For "aéb", character 2 is at byte 3, since é takes two bytes. An index past the end gives the
// byte size.
std::size_t utf8Offset(std::string_view s, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < s.size(); ++at) {
    if (continuation(static_cast<unsigned char>(s[at]))) continue;
    if (seen++ == index) return at;
  }
  return s.size();
}

void TextInputField::focus() {
  // Pressing a field that already has focus leaves its caret alone.
  if (focused_) return;
  focused_ = true;
  caretEnd();
}

void TextInputField::endEdit() {
  if (!focused_) return;
  // Cleared first, so a handler that calls endEdit again does nothing.
  focused_ = false;
  onEndEdit.invoke();
}

void TextInputField::caretEnd() { caret_ = utf8Length(text); }

void TextInputField::insert(std::string_view utf8) {
  caret_ = std::min(caret_, utf8Length(text));
  std::size_t room = characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : SIZE_MAX;
  const std::size_t have = utf8Length(text);
  // The test avoids unsigned wraparound: limit 5 with 7 characters present gives room 0.
  room = room > have ? room - have : 0;
  // Whole characters only, and no control characters (a typed newline ends nothing here).
  std::string add;
  std::size_t added = 0;
  // Skipped control characters use up no room. With limit 5 and 3 characters present, "xyz" adds
  // "xy".
  for (std::size_t i = 0; i < utf8.size() && added < room;) {
    std::size_t end = i + 1;
    while (end < utf8.size() && continuation(static_cast<unsigned char>(utf8[end]))) ++end;
    if (static_cast<unsigned char>(utf8[i]) >= 0x20 && utf8[i] != 0x7f) {
      add.append(utf8.substr(i, end - i));
      ++added;
    }
    i = end;
  }
  if (add.empty()) return;
  text.insert(utf8Offset(text, caret_), add);
  caret_ += added;
  onValueChanged.invoke();
}

void TextInputField::backspace() {
  caret_ = std::min(caret_, utf8Length(text));
  if (caret_ == 0) return;
  // With "aé" and the caret at 2, bytes 1 to 3 go, so é is removed whole.
  const std::size_t from = utf8Offset(text, caret_ - 1), to = utf8Offset(text, caret_);
  text.erase(from, to - from);
  --caret_;
  onValueChanged.invoke();
}

void TextInputField::deleteForward() {
  caret_ = std::min(caret_, utf8Length(text));
  if (caret_ >= utf8Length(text)) return;
  const std::size_t from = utf8Offset(text, caret_), to = utf8Offset(text, caret_ + 1);
  text.erase(from, to - from);
  onValueChanged.invoke();
}

void TextInputField::moveCaret(long by) {
  const long len = static_cast<long>(utf8Length(text));
  // The sum is signed, so moving left from 0 stays at 0 instead of wrapping.
  caret_ = static_cast<std::size_t>(std::clamp(static_cast<long>(caret_) + by, 0L, len));
}

void TextInputField::typeAll(std::string_view utf8) {
  const bool changed = !text.empty();
  text.clear();
  caret_ = 0;
  insert(utf8);
  // insert reports the change itself when it adds something; this covers text that was only
  // cleared.
  if (changed && text.empty()) onValueChanged.invoke();
}

void TextInputField::draw(DrawList& list, const WidgetPlace& at) const {
  const ScreenRect r = at.rect;
  list.items.push_back(rect(r, tinted(color, false, interactable)));
  // A field 60 pixels high gets 9 pixels of padding on each side.
  const float pad = r.size().y * 0.15f;
  DrawItem t;
  t.kind = DrawItem::Kind::Text;
  t.min = {r.min.x + pad, r.min.y};
  t.max = {r.max.x - pad, r.max.y};
  t.align = DrawItem::Align::Left;
  t.fontSize = fontSize * std::abs(at.pixelScale.y);
  const bool showPlaceholder = text.empty() && !focused_;
  t.text = showPlaceholder ? placeholder : text;
  t.color = showPlaceholder ? Color{textColor.r, textColor.g, textColor.b, textColor.a * 0.5f} : textColor;
  // The caret stands at the cursor, after that many characters of the text as drawn: the
  // renderer places it from the font's own glyph widths.
  if (focused_) t.caret = static_cast<int>(std::min(caret_, utf8Length(text)));
  list.items.push_back(std::move(t));
}

}  // namespace stuntline
