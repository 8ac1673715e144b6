// Unrolling a plan's repeated stretches (see PlanLines.hpp).
#include "PlanLines.hpp"

#include <sstream>

#include "TrackPlan.hpp"

namespace trackgen {
namespace {

// Expands nested repeats in one pass over the text, using a stack of blocks whose bottom entry is
// the plan itself. A "repeat" pushes a block once its count is checked, ordinary lines go to the
// top block, and an "end" pops that block and appends its copies to the one below. Every rejection
// goes through one thrower, so no partial result is returned.
[[noreturn]] void fail(const std::string& source, int line, const std::string& what) {
  throw PlanError(source + ":" + std::to_string(line) + ": " + what);
}

// A block being read: where its repeat stands, how often it is laid, what it holds.
struct Block {
  int line = 0;
  int times = 1;
  std::vector<PlanLine> lines;
};

int repeatCount(std::istringstream& in, const std::string& source, int line) {
  std::string word, extra;
  if (!(in >> word)) fail(source, line, "missing the repeat's count");
  int times = 0;
  std::size_t used = 0;
  // stoi stops at the first non-digit, so "3x" gives 3 with one character used; comparing that
  // with the word's length rejects it.
  try {
    times = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || times < 1 || times > RepeatLimits::kTimes)
    fail(source, line,
         "a repeat's count is a whole number from 1 to " + std::to_string(RepeatLimits::kTimes) +
             ", found '" + word.substr(0, 40) + "'");
  if (in >> extra) fail(source, line, "unexpected '" + extra.substr(0, 40) + "'");
  return times;
}

}  // namespace

std::vector<PlanLine> planLines(const std::string& text, const std::string& source) {
  std::vector<Block> open(1);
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream in(raw);
    std::string word;
    if (!(in >> word)) continue;
    if (word == "repeat") {
      // The bottom block counts in the size, so eight repeats may be open and a ninth fails.
      if (static_cast<int>(open.size()) > RepeatLimits::kDepth)
        fail(source, number, "repeats nest deeper than " + std::to_string(RepeatLimits::kDepth));
      open.push_back({number, repeatCount(in, source, number), {}});
    } else if (word == "end") {
      if (open.size() == 1) fail(source, number, "'end' without a 'repeat'");
      std::string extra;
      if (in >> extra) fail(source, number, "unexpected '" + extra.substr(0, 40) + "'");
      // Copied before the pop, which destroys the original.
      const Block done = open.back();
      open.pop_back();
      auto& into = open.back().lines;
      // Checked before copying: 2 lines already there plus 3 lines laid 4 times count as 14.
      if (into.size() + done.lines.size() * static_cast<std::size_t>(done.times) >
          static_cast<std::size_t>(RepeatLimits::kLines))
        fail(source, done.line, "the plan unrolls past " + std::to_string(RepeatLimits::kLines) + " lines");
      for (int i = 0; i < done.times; ++i) into.insert(into.end(), done.lines.begin(), done.lines.end());
    } else {
      if (open.back().lines.size() >= static_cast<std::size_t>(RepeatLimits::kLines))
        fail(source, number, "the plan unrolls past " + std::to_string(RepeatLimits::kLines) + " lines");
      open.back().lines.push_back({number, raw});
    }
  }
  // The innermost open repeat is the one reported.
  if (open.size() > 1) fail(source, open.back().line, "a 'repeat' without its 'end'");
  return open.front().lines;
}

}  // namespace trackgen
