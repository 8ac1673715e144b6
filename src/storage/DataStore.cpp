/*
 * Turns a level record into one line of JSON-like text and back. Reading is strict: RecordReader
 * walks the text once with a single position that its small helpers move forward, and the first
 * mismatch gives up the whole record, so a caller never gets a half-filled one. The field names
 * are spelled in both toText and read, and must change together.
 */
#include "storage/DataStore.hpp"

#include <charconv>
#include <cstddef>

namespace stuntline {

namespace {

// Reads the flat object that toText writes: {"name":value,...} with int and bool values.
class RecordReader {
 public:
  // Only a view is held, so the text must outlive the reader. The position is never rewound, so a
  // reader serves for one read.
  explicit RecordReader(std::string_view text) : text_(text) {}

  std::optional<DataStore> read() {
    DataStore d;
    bool seen[4] = {false, false, false, false};
    skipSpace();
    if (!take('{')) return std::nullopt;
    skipSpace();
    if (take('}')) return std::nullopt;
    do {
      skipSpace();
      const std::optional<std::string_view> name = quoted();
      skipSpace();
      if (!name || !take(':')) return std::nullopt;
      skipSpace();
      int field = -1;
      bool ok = false;
      if (*name == "levelNo") {
        field = 0;
        ok = number(d.levelNo);
      } else if (*name == "isLevelLocked") {
        field = 1;
        ok = flag(d.isLevelLocked);
      } else if (*name == "isLevelCompleted") {
        field = 2;
        ok = flag(d.isLevelCompleted);
      } else if (*name == "star") {
        field = 3;
        ok = number(d.star);
      }
      // ok is tested first: an unknown name leaves field at -1, which must not index seen.
      if (!ok || seen[field]) return std::nullopt;
      seen[field] = true;
      skipSpace();
    } while (take(','));
    if (!take('}')) return std::nullopt;
    skipSpace();
    // Anything but white space after the closing brace refuses the record.
    if (at_ != text_.size()) return std::nullopt;
    for (const bool s : seen)
      if (!s) return std::nullopt;
    return d;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // There are no escapes: the name ends at the next quote, and the view returned points into
  // text_.
  std::optional<std::string_view> quoted() {
    if (!take('"')) return std::nullopt;
    const std::size_t end = text_.find('"', at_);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view s = text_.substr(at_, end - at_);
    at_ = end + 1;
    return s;
  }
  bool number(int& out) {
    const char* first = text_.data() + at_;
    const char* last = text_.data() + text_.size();
    // from_chars takes a minus sign but no plus or leading space, and reports a value outside int
    // as an error. From "3.5" it takes 3 and stops at the point, where read then finds neither
    // comma nor brace.
    const auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec != std::errc() || ptr == first) return false;
    at_ += static_cast<std::size_t>(ptr - first);
    return true;
  }
  bool word(std::string_view w) {
    // substr throws for a start past the end; at_ moves only over characters already matched, so
    // it reaches size() at most.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool flag(bool& out) {
    if (word("true")) {
      out = true;
      return true;
    }
    if (word("false")) {
      out = false;
      return true;
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string DataStore::toText() const {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  return std::string("{\"levelNo\":") + std::to_string(levelNo) +
         ",\"isLevelLocked\":" + flag(isLevelLocked) + ",\"isLevelCompleted\":" + flag(isLevelCompleted) +
         ",\"star\":" + std::to_string(star) + "}";
}

std::optional<DataStore> DataStore::fromText(std::string_view text) { return RecordReader(text).read(); }

}  // namespace stuntline
