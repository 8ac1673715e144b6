// The lines of a track plan as the reader takes them: comments dropped and repeated
// stretches unrolled, each line keeping its number in the file for messages.
//
//   repeat 3              the lines up to the matching "end" are laid 3 times over
//   ramp 8 1.5            (a chain of kickers, a row of hills); blocks may nest
//   gap 5
//   landing 8 -1.5
//   end
#pragma once

#include <string>
#include <vector>

namespace trackgen {

struct PlanLine {
  int number = 0;    // in the plan file, from 1
  std::string text;  // without its comment
};

// Bounds of the unrolling, far above what a level needs, so that nested repeats cannot
// blow a plan up into millions of lines.
struct RepeatLimits {
  static constexpr int kTimes = 100;     // one repeat's count
  static constexpr int kLines = 100000;  // lines after unrolling
  static constexpr int kDepth = 8;       // repeats inside repeats
};

// Throws PlanError naming the source and line for a repeat without its end (or an end
// without its repeat), a count that is not a whole number from 1 to RepeatLimits::kTimes,
// or a plan that unrolls past the bounds.
std::vector<PlanLine> planLines(const std::string& text, const std::string& source);

}  // namespace trackgen
