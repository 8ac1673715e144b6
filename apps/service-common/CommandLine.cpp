// Reading a records service's command line (see CommandLine.hpp).
#include "CommandLine.hpp"

#include <charconv>

namespace stuntline {

// Walks a list of words one option at a time: next() takes a word as the option, then value(),
// number() or words() consume what follows it from the same index, so they are asked right after
// the option is matched. common() answers false for options it does not know, which leaves them to
// the caller. status_ is the shared stop signal: once --help or a fault has set it, next() returns
// false.
bool parseNumber(const std::string& s, long min, long max, long& out) {
  long n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Checking `end` refuses trailing text such as "12x"; `out` stays untouched on failure.
  if (ec != std::errc() || end != s.data() + s.size() || n < min || n > max) return false;
  out = n;
  return true;
}

CommandLine::CommandLine(std::string program, std::string usage, std::vector<std::string> args,
                         std::ostream& out, std::ostream& err)
    : program_(std::move(program)), usage_(std::move(usage)), args_(std::move(args)), out_(out), err_(err) {}

bool CommandLine::next() {
  if (status_ || at_ >= args_.size()) return false;
  option_ = args_[at_++];
  return true;
}

bool CommandLine::common(RedisServiceOptions& common) {
  if (is("--help") || is("-h")) {
    out_ << usage_;
    status_ = 0;
  } else if (is("--redis")) {
    common.redis = value();
  } else if (is("--redis-prefix")) {
    common.prefix = value();
  } else if (is("--log")) {
    common.logFile = value();
  } else {
    return false;
  }
  return true;
}

std::string CommandLine::value() {
  if (at_ >= args_.size()) {
    fault(option_ + " needs a value", true);
    return {};
  }
  return args_[at_++];
}

bool CommandLine::number(long min, long max, long& out) {
  const std::string v = value();
  // An empty string may also be a real word, so status_ shows whether value() already told a
  // fault.
  if (status_) return false;
  if (parseNumber(v, min, max, out)) return true;
  fault(option_ + " takes " + std::to_string(min) + " to " + std::to_string(max), false);
  return false;
}

std::vector<std::string> CommandLine::words(bool toEnd) {
  std::vector<std::string> out;
  while (at_ < args_.size() && (toEnd || args_[at_].rfind('-', 0) != 0)) out.push_back(args_[at_++]);
  return out;
}

void CommandLine::unknown() { fault("unknown option '" + option_ + "'", true); }

void CommandLine::fault(const std::string& message, bool withUsage) {
  err_ << program_ << ": " << message << '\n';
  if (withUsage) err_ << usage_;
  status_ = 2;
}

}  // namespace stuntline
