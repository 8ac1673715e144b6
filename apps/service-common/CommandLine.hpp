// The command line of a records service process (the front and its workers), read one
// option at a time with the messages each of them gives: a missing value or an unknown
// option is told with the usage, a number out of its range with the range it takes, and
// --help prints the usage. The options they all take (--redis, --redis-prefix, --log) are
// read here too, so that each process's loop lists only its own.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace stuntline {

// The options every records service process takes.
struct RedisServiceOptions {
  std::string redis;  // "HOST:PORT"
  std::string prefix = "stuntline";
  std::string logFile;  // empty: standard error
};

class CommandLine {
 public:
  // `program` begins every message; `out` takes the usage after --help, `err` the faults.
  CommandLine(std::string program, std::string usage, std::vector<std::string> args, std::ostream& out,
              std::ostream& err);

  // Moves to the next option; false once they are all read, --help was given or a fault
  // was told (then exitStatus() says how the process ends).
  bool next();
  bool is(const char* option) const { return option_ == option; }
  const std::string& option() const { return option_; }

  // --help, --redis, --redis-prefix or --log: read into `common`; false for any other option.
  bool common(RedisServiceOptions& common);
  // The option's value; empty after telling that it has none.
  std::string value();
  // The option's value as a whole number from `min` to `max` into `out`; false after telling
  // the range it takes.
  bool number(long min, long max, long& out);
  // The words after the option, up to the next one that starts with '-' (or to the end,
  // with `toEnd`).
  std::vector<std::string> words(bool toEnd);
  // Tells that the option is not one of the process's.
  void unknown();
  // Tells a fault found after the options were read: `message` and, with `withUsage`, the usage.
  void fault(const std::string& message, bool withUsage);

  // How the process ends now: 0 after --help, 2 after a fault; none while it goes on.
  std::optional<int> exitStatus() const { return status_; }

 private:
  std::string program_, usage_;
  std::vector<std::string> args_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t at_ = 0;  // the index of the next word to read
  std::string option_;
  std::optional<int> status_;
};

// Whole number from `min` to `max`, nothing else in `s`.
bool parseNumber(const std::string& s, long min, long max, long& out);

}  // namespace stuntline
