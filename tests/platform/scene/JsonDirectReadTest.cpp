// The direct JSON reader builds the document the checking parser builds, value for value
// and type for type, on tricky texts and on every content file the game ships; what it
// gives up on is still read (or refused) by the checking parser.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/scene/JsonDirectRead.hpp"
#include "platform/scene/JsonText.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Same types and values all the way down; doubles bit for bit.
void expectSame(const json& a, const json& b, const std::string& at) {
  // The type is compared first because the library's == takes 1 and 1.0 as equal, which would hide
  // a number read as the wrong kind.
  ASSERT_EQ(a.type(), b.type()) << "at " << at;
  if (a.is_object()) {
    ASSERT_EQ(a.size(), b.size()) << "at " << at;
    // Both objects keep their keys sorted, so walking them side by side pairs equal keys whatever
    // order the text had. The equal sizes checked above keep j from running past its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      ASSERT_EQ(i.key(), j.key()) << "at " << at;
      expectSame(*i, *j, at + "." + i.key());
    }
  } else if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size()) << "at " << at;
    for (std::size_t k = 0; k < a.size(); ++k) expectSame(a[k], b[k], at + "[" + std::to_string(k) + "]");
  } else if (a.is_number_float()) {
    // The bits are compared because == takes -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.get<double>()), std::bit_cast<std::uint64_t>(b.get<double>()))
        << "at " << at;
  } else {
    EXPECT_EQ(a, b) << "at " << at;
  }
}

TEST(JsonDirectRead, ReadsTrickyTextsAsTheCheckingParserDoes) {
  // Among the traps are 9999999999999999999, which is too big for a signed 64-bit integer but fits
  // an unsigned one, an escaped zero character inside a string, and a repeated key, where the last
  // value counts.
  const char* texts[] = {
      R"({"a": 1, "b": -1, "c": 0, "d": -0, "e": 9999999999999999999, "f": -999999999999999999})",
      R"([1.5, -0.0, 0.1, 1e3, 1E-3, 2.5e+10, 123456789.987654321, 4.9e-324, 1.7976931348623157e308])",
      R"({"s": "plain", "esc": "\"\\\/\b\f\n\r\t", "u": "\u00e9\u20AC\ud83d\ude00\u0000x"})",
      "{\"utf8\": \"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xf4\x8f\xbf\xbf\"}",
      R"({"k": 1, "k": {"deep": [true, false, null]}, "a": [], "o": {}})",
      " \t\r\n[ [ [ ] ] , { } ] \n",
      R"("a lone string")",
      "42",
      "true",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    json direct;
    ASSERT_TRUE(readJsonDirect(text, direct));
    expectSame(direct, json::parse(text), "(top)");
    // The reader used by callers is held to the same result, not only its direct half.
    expectSame(parseJsonText(text), json::parse(text), "(top)");
  }
}

TEST(JsonDirectRead, LeavesWhatItDoesNotTakeToTheCheckingParser) {
  // Well-formed, but the checking parser's to read.
  const char* readable[] = {
      "\xef\xbb\xbf{\"bom\": 1}",
      R"([1e-400, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
  };
  for (const char* text : readable) {
    SCOPED_TRACE(text);
    json direct;
    // False means only that the direct reader gave up, not that the text is bad. One item it does
    // not take turns away the whole text, so the array of numbers shows that at least one of them
    // does so.
    EXPECT_FALSE(readJsonDirect(text, direct));
    expectSame(parseJsonText(text), json::parse(text), "(top)");
  }
  // Faults: refused by the checking parser, with its message.
  const char* faulty[] = {
      "",
      "{",
      "[1,]",
      R"({"a" 1})",
      R"({"a": 01})",
      "1.",
      "-",
      ".5",
      "1e",
      "tru",
      "[1] x",
      "\"\x01\"",
      "\"\\x\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\xc0\xaf\"",
      "\"\xed\xa0\x80\"",
      "// no comments\n1",
      "1e400",
      "[1, 2, 3",
      R"({"a": 1,})",
  };
  for (const char* text : faulty) {
    SCOPED_TRACE(text);
    json direct;
    // The direct reader gives no reason; the message comes from the second reading by the checking
    // parser.
    EXPECT_FALSE(readJsonDirect(text, direct));
    EXPECT_THROW(parseJsonText(text), JsonTextError);
  }
  // Nesting as deep as the checking parser refuses.
  const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  // One level more than the limit allows, with each bracket closed, so depth is the only fault.
  json direct;
  EXPECT_FALSE(readJsonDirect(deep, direct));
  EXPECT_THROW(parseJsonText(deep), JsonTextError);
}

TEST(JsonDirectRead, TakesOnlyWhatTheCheckingParserTakesFromDamagedText) {
  const std::string good =
      R"({"objects": [{"name": "Caf\u00e9 \"1\"", "position": [1.5, -2, 3e2], "active": false,)"
      R"( "components": [{"type": "Box", "size": [1, 2, 3], "tags": ["a", "b"], "on": null}]}]})";
  // Bytes that matter to JSON: spaces, quotes, brackets, digits and the letters of its words and
  // escapes. With them come the two bytes of an accented letter, which are broken when used
  // singly, a control character, and 0xff, which UTF-8 never uses.
  const std::string bytes = " \t\n\"\\/{}[],:.-+eE0123456789aeflnrstu\xc3\xa9\x01\xff";
  // A fixed seed gives the same 4000 texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  int takenCount = 0, refusedCount = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string text = good;
    // One to three edits, each of which replaces, removes or inserts a single byte. The text
    // starts far longer than three bytes, so it never runs empty and the remainder by its size is
    // defined.
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text[at] = bytes[random() % bytes.size()];
          break;
        case 1:
          text.erase(at, 1);
          break;
        default:
          text.insert(at, 1, bytes[random() % bytes.size()]);
      }
    }
    SCOPED_TRACE(text);
    json direct;
    const bool taken = readJsonDirect(text, direct);
    json checked;
    bool valid = true;
    try {
      checked = json::parse(text);
    } catch (const json::exception&) {
      valid = false;
    }
    // The rule runs one way: what the direct reader takes must be valid and read the same, while a
    // valid text it leaves alone is no failure.
    if (taken) {
      ASSERT_TRUE(valid);
      expectSame(direct, checked, "(top)");
    }
    ++(taken ? takenCount : refusedCount);
  }
  // Both kinds came up: the damage left some texts well-formed and broke others.
  EXPECT_GT(takenCount, 100);
  // Without enough of both kinds, the loop could pass while testing almost nothing.
  EXPECT_GT(refusedCount, 100);
}

TEST(JsonDirectRead, ReadsEveryShippedContentFileAsTheCheckingParserDoes) {
  int files = 0;
  for (const char* folder : {STUNTLINE_TEST_CONTENT_DIR, STUNTLINE_TEST_GENERATED_DIR}) {
    // Either folder may be absent, and is then passed over; the count at the end makes sure that
    // some file was read.
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      SCOPED_TRACE(entry.path().string());
      // Opened as binary so that the parsers get the bytes exactly as stored.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      json direct;
      // Stricter than being right: a shipped file must be taken directly, without falling back to
      // the checking parser.
      ASSERT_TRUE(readJsonDirect(text.str(), direct));
      expectSame(direct, json::parse(text.str()), "(top)");
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace stuntline
