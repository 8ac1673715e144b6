/*
 * Turns script text into a list of commands, each carrying the line it came from. The file reader
 * rejects a folder or a file that cannot be opened, loads the rest whole and hands it to the
 * parser, which splits each line into a name and its arguments. Names and argument counts are not
 * checked here. A separate helper shortens words for error messages.
 */
#include "drive/DriveScript.hpp"

#include <fstream>
#include <sstream>

namespace stuntline {

std::vector<DriveCommand> parseDriveScript(const std::string& text) {
  std::vector<DriveCommand> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const char ch = raw[i];
      if (quoted) {
        // Inside quotes \" is a quote, \\ a backslash and \n a line break (labels set
        // on two lines).
        if (ch == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
          word += raw[++i];
        } else if (ch == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
          word += '\n';
          ++i;
        } else if (ch == '"') {
          quoted = false;
        } else {
          word += ch;
        }
        continue;
      }
      if (ch == '#') break;
      if (ch == '"') {
        // Setting inWord as well keeps an empty argument: "" pushes an empty word instead of
        // vanishing. A quote may also open in the middle of a word, so a"b c"d is the one word ab
        // cd.
        quoted = inWord = true;
      } else if (ch == ' ' || ch == '\t') {
        if (inWord) words.push_back(std::move(word));
        // A moved-from string has no promised content, so it is cleared before the next word.
        word.clear();
        inWord = false;
      } else {
        word += ch;
        inWord = true;
      }
    }
    if (quoted) throw DriveScriptError(lineNo, "unclosed quote");
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) continue;
    DriveCommand c;
    c.line = lineNo;
    c.name = words.front();
    c.args.assign(words.begin() + 1, words.end());
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<DriveCommand> readDriveScript(const std::filesystem::path& file) {
  // A folder opens as a file would and reads as empty: an empty script that passes.
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec))
    throw DriveScriptError(0, file.string() + " is a folder, not a drive script");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DriveScriptError(0, "cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  return parseDriveScript(text.str());
}

std::string quotedWord(std::string_view word) {
  constexpr std::size_t kShown = 40;
  // Counted in characters, not bytes, so the cut never splits a UTF-8 sequence.
  std::size_t characters = 0, cut = 0;
  for (; cut < word.size(); ++cut) {
    const bool continuation = (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80;
    // The start of the 41st character stops the loop with cut at its first byte: 41 two-byte
    // letters are cut at 80. With exactly 40 the loop runs out and no ellipsis is added.
    if (!continuation && characters++ == kShown) break;
  }
  std::string out = "'";
  out.append(word.substr(0, cut));
  if (cut < word.size()) out += "\u2026";
  out += '\'';
  return out;
}

}  // namespace stuntline
