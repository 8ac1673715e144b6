/*
 * Checks name and value pairs against kRanges while filling a BikeHandling, then looks for gaps;
 * the first problem found returns a message instead.
 */
#include "bike/BikeHandling.hpp"

#include <algorithm>
#include <cstdio>

namespace stuntline::handling {

namespace {
// %g drops trailing zeros, so a bound of 45 reads "45" in the message.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
}  // namespace

std::variant<BikeHandling, std::string> fromNumbers(
    const std::vector<std::pair<std::string, double>>& numbers, std::string_view shown) {
  const std::string where(shown);
  BikeHandling out;
  std::array<bool, kRanges.size()> seen{};
  for (const auto& [name, value] : numbers) {
    const auto it = std::find_if(kRanges.begin(), kRanges.end(),
                                 [&wanted = name](const Range& r) { return r.name == wanted; });
    if (it == kRanges.end()) return where + ": unknown value \"" + name + "\"";
    const auto k = static_cast<std::size_t>(it - kRanges.begin());
    if (seen[k]) return where + ": \"" + name + "\" is given twice";
    // The negated test also refuses NaN, which fails both comparisons. The bounds themselves pass:
    // topSpeed 75 is taken, 76 is not.
    if (!(value >= it->lowest && value <= it->highest))
      return where + ": \"" + name + "\" is " + number(value) + ", outside " + number(it->lowest) + " to " +
             number(it->highest);
    seen[k] = true;
    out.*(it->value) = static_cast<float>(value);
  }
  // Without this pass, an omitted value would silently keep its BikeHandling default.
  for (std::size_t k = 0; k < kRanges.size(); ++k)
    if (!seen[k]) return where + ": \"" + std::string(kRanges[k].name) + "\" is missing";
  return out;
}

}  // namespace stuntline::handling
