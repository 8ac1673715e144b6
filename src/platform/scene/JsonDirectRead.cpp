/*
 * Turns JSON text into an nlohmann `json` value in one forward pass, without building tokens
 * first. A single cursor runs from the start of the text to its end; `value` looks at one
 * character and hands over to the reader for that kind, and `object` and `array` call `value`
 * again for what they hold. Each reader leaves the cursor just past what it took, so the caller
 * checks the separator that follows. A false return ends the whole read and carries no reason, and
 * it can also mean valid JSON that this reader declines, such as a whole number of 20 digits.
 */
#include "platform/scene/JsonDirectRead.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "platform/scene/JsonText.hpp"

namespace stuntline {

namespace {

using json = nlohmann::json;

// A recursive reader over the text; every function returns false to give up.
class DirectReader {
 public:
  explicit DirectReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool document(json& out) {
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    // Anything left after the one value fails the read, so `{} x` is refused.
    return p_ == end_;
  }

 private:
  bool at(char c) const { return p_ < end_ && *p_ == c; }

  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // `depth`: the containers open around this value.
  bool value(json& out, int depth) {
    // The text is a view with no terminator to rely on, so the end is tested before each character
    // is read.
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        return word("true", out, true);
      case 'f':
        return word("false", out, false);
      case 'n':
        return word("null", out, nullptr);
      default:
        return number(out);
    }
  }

  template <class V>
  bool word(std::string_view w, json& out, V v) {
    // The length is compared first so the view never reaches past the end. What follows the word
    // is not looked at here: in `truex` the word matches and the caller then fails on the `x`.
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    out = v;
    return true;
  }

  bool object(json& out, int depth) {
    // The outermost container has depth 0, so exactly kMaxJsonDepth containers may be open at
    // once. This bounds the recursion, and with it the stack that a deeply nested text can use.
    if (depth >= kMaxJsonDepth) return false;
    ++p_;
    out = json::object();
    auto& members = out.get_ref<json::object_t&>();
    skipSpace();
    if (at('}')) {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      // `string` appends, and the key may still hold its old text: `try_emplace` leaves it unmoved
      // when the name was already present.
      key.clear();
      if (!at('"') || !string(key)) return false;
      skipSpace();
      if (!at(':')) return false;
      ++p_;
      skipSpace();
      // A repeated key keeps its place and takes the later value, as in the checking parser.
      json& slot = members.try_emplace(std::move(key)).first->second;
      if (!value(slot, depth + 1)) return false;
      skipSpace();
      if (at(',')) {
        // The loop goes back to demanding a quote, so a trailing comma as in `{"a":1,}` fails.
        ++p_;
        skipSpace();
        continue;
      }
      if (!at('}')) return false;
      ++p_;
      return true;
    }
  }

  bool array(json& out, int depth) {
    if (depth >= kMaxJsonDepth) return false;
    ++p_;
    out = json::array();
    auto& items = out.get_ref<json::array_t&>();
    skipSpace();
    if (at(']')) {
      ++p_;
      return true;
    }
    for (;;) {
      // The element is built in place. Its reference stays good because `items` grows again only
      // after the nested read has returned. After a trailing comma `value` meets `]`, which
      // `number` refuses.
      if (!value(items.emplace_back(), depth + 1)) return false;
      skipSpace();
      if (at(',')) {
        ++p_;
        skipSpace();
        continue;
      }
      if (!at(']')) return false;
      ++p_;
      return true;
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four hex digits after "\u".
  bool codeUnit(std::uint32_t& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hexDigit(p_[i]);
      if (d < 0) return false;
      unit = unit * 16 + static_cast<std::uint32_t>(d);
    }
    p_ += 4;
    return true;
  }

  // Expects a code point up to 0x10FFFF that is no surrogate, which `escape` ensures. For example
  // 0x20AC takes the three-byte branch and gives E2 82 AC.
  static void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool escape(std::string& out) {
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u': {
        std::uint32_t cp = 0;
        if (!codeUnit(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate first
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          std::uint32_t low = 0;
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
          p_ += 2;
          if (!codeUnit(low) || low < 0xDC00 || low > 0xDFFF) return false;
          // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
      }
      default:
        return false;
    }
  }

  // One well-formed UTF-8 sequence of two to four bytes, copied.
  bool utf8(std::string& out) {
    const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const unsigned char lead = byte(0);
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      // The narrowed second-byte ranges refuse what the lead byte alone can't: after E0 and F0
      // overlong forms, after ED the surrogates, after F4 anything above 0x10FFFF.
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // The sequence needs `more` + 1 bytes, and this must be known before the bytes after the lead
    // are read.
    if (end_ - p_ <= more) return false;
    if (byte(1) < lo || byte(1) > hi) return false;
    for (int i = 2; i <= more; ++i)
      if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
    out.append(p_, static_cast<std::size_t>(more) + 1);
    p_ += more + 1;
    return true;
  }

  // A string from its opening quote on.
  bool string(std::string& out) {
    ++p_;
    for (;;) {
      // Plain ASCII is gathered as a run and appended in one go; a quote, a backslash, a control
      // character or a byte from 0x80 up ends the run.
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++p_;
        if (!escape(out)) return false;
      } else if (!utf8(out)) {
        return false;
      }
    }
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  bool number(json& out) {
    const char* start = p_;
    const bool negative = at('-');
    if (negative) ++p_;
    if (p_ == end_ || !isDigit(*p_)) return false;
    const char* digits = p_;
    // A leading zero stands alone: `012` stops after the `0`, and the caller then fails on the
    // `1`.
    if (*p_ == '0')
      ++p_;
    else
      while (p_ < end_ && isDigit(*p_)) ++p_;
    const std::size_t wholeDigits = static_cast<std::size_t>(p_ - digits);
    bool whole = true;
    if (at('.')) {
      whole = false;
      ++p_;
      if (p_ == end_ || !isDigit(*p_)) return false;
      while (p_ < end_ && isDigit(*p_)) ++p_;
    }
    if (at('e') || at('E')) {
      whole = false;
      ++p_;
      if (at('+') || at('-')) ++p_;
      if (p_ == end_ || !isDigit(*p_)) return false;
      while (p_ < end_ && isDigit(*p_)) ++p_;
    }
    if (whole) {
      // Up to 18 digits always fit a signed 64-bit integer, up to 19 an unsigned one;
      // longer ones are the checking parser's to weigh.
      if (wholeDigits > (negative ? 18u : 19u)) return false;
      std::uint64_t v = 0;
      for (const char* d = digits; d < p_; ++d) v = v * 10 + static_cast<std::uint64_t>(*d - '0');
      // Negative numbers are stored as signed integers and the others as unsigned, so `-5` and `5`
      // end up with different number types inside `json`.
      if (negative)
        out = -static_cast<std::int64_t>(v);
      else
        out = v;
      return true;
    }
    double d = 0;
    // The characters were already checked against JSON's grammar, which is stricter than
    // `from_chars`. Conversion starts at the sign and does not depend on the locale.
    const auto [end, ec] = std::from_chars(start, p_, d);
    // Out of range either way (1e400, 1e-400) is left to the checking parser.
    if (ec != std::errc() || end != p_ || !std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

// On false `out` may hold a partly built value, so callers must not use it.
bool readJsonDirect(std::string_view text, json& out) {
  // A byte order mark is the checking parser's.
  if (!text.empty() && static_cast<unsigned char>(text.front()) == 0xEF) return false;
  return DirectReader(text).document(out);
}

}  // namespace stuntline
