#include "platform/scene/JsonText.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/JsonDirectRead.hpp"

namespace stuntline {

namespace {

using json = nlohmann::json;

// Builds the document from the parser's events, keeping the open containers on a stack
// of its own, and records the first fault with its place in the document.
class DocumentBuilder {
 public:
  json document;
  std::string fault;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(json::number_integer_t v) { return put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return put(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(v); }
  bool string(json::string_t& v) { return put(std::move(v)); }
  bool binary(json::binary_t& v) { return put(json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool key(json::string_t& k) {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t byte, const std::string& token, const json::exception& e) {
    if (e.id == 406) {  // a number too large for a double
      const std::string at = place(open_.size());
      fault = (at.empty() ? std::string("the top level") : "field '" + at + "'") + ": the number " + token +
              " is out of range";
    } else {
      fault = "not valid JSON at byte " + std::to_string(byte) + ": " + e.what();
    }
    return false;
  }

 private:
  struct Open {
    json* value;
    std::size_t count = 0;  // elements finished so far
    std::string key;        // objects: the key being read
  };

  // Where the next value of the open container goes.
  json* slot() {
    if (open_.empty()) return &document;
    Open& o = open_.back();
    if (o.value->is_array()) {
      o.value->push_back(nullptr);
      return &o.value->back();
    }
    return &(*o.value)[o.key];
  }
  bool put(json v) {
    *slot() = std::move(v);
    if (!open_.empty()) ++open_.back().count;
    return true;
  }
  bool open(json empty) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      fault = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels (at " + place(8) + "...)";
      return false;
    }
    json* at = slot();
    *at = std::move(empty);
    open_.push_back({at, 0, {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    if (!open_.empty()) ++open_.back().count;
    return true;
  }

  // The path of the value being read, through the first `levels` open containers.
  std::string place(std::size_t levels) const {
    std::string out;
    for (std::size_t i = 0; i < open_.size() && i < levels; ++i) {
      const Open& o = open_[i];
      // Appended piece by piece (GCC 12 misreads "literal" + temporary as overlapping).
      if (o.value->is_array()) {
        out += '[';
        out += std::to_string(o.count);
        out += ']';
      } else {
        if (!out.empty()) out += '.';
        out += o.key;
      }
    }
    return out;
  }

  std::vector<Open> open_;
};

}  // namespace

json parseJsonText(std::string_view text) {
  // Well-formed text is read directly; the checking parser reads what that leaves.
  if (json direct; readJsonDirect(text, direct)) return direct;
  DocumentBuilder builder;
  if (!json::sax_parse(text.begin(), text.end(), &builder)) throw JsonTextError(builder.fault);
  return std::move(builder.document);
}

nlohmann::json readJsonFile(const std::filesystem::path& file, std::string_view shown) {
  std::ifstream in(file);
  if (!in) throw JsonTextError(std::string(shown) + ": cannot open the file");
  std::stringstream text;
  text << in.rdbuf();
  try {
    return parseJsonText(text.str());
  } catch (const JsonTextError& e) {
    throw JsonTextError(std::string(shown) + ": " + e.what());
  }
}

}  // namespace stuntline
