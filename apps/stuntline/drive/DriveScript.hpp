// Drive scripts: one command a line, '#' starts a comment, arguments with spaces in
// double quotes. Parsing checks every line against the command table before anything
// runs, so an unknown command or a wrong argument count fails at once with its line.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stuntline {

struct DriveCommand {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
};

// A fault in the script itself (exit status 2).
class DriveScriptError : public std::runtime_error {
 public:
  DriveScriptError(int line, const std::string& what)
      : std::runtime_error("drive: line " + std::to_string(line) + ": " + what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// An expectation that did not hold (exit status 1).
class DriveExpectationError : public std::runtime_error {
 public:
  DriveExpectationError(int line, const std::string& what)
      : std::runtime_error("drive: line " + std::to_string(line) + ": " + what) {}
};

// Splits the text into commands; throws DriveScriptError for an unclosed quote.
std::vector<DriveCommand> parseDriveScript(const std::string& text);
// Reads and splits the script file; throws DriveScriptError (line 0) when the file cannot
// be read or is a folder.
std::vector<DriveCommand> readDriveScript(const std::filesystem::path& file);

// A word of the script as an error message shows it: in single quotes, and cut to its
// first 40 characters and "…" when longer, so a runaway line stays a one-line message.
std::string quotedWord(std::string_view word);

}  // namespace stuntline
