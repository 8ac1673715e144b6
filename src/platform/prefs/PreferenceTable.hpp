// The stored preferences as a table in memory: each key with its int or string value.
#pragma once

#include <limits>
#include <map>
#include <string>
#include <variant>

namespace stuntline {

using PreferenceValue = std::variant<int, std::string>;
using PreferenceTable = std::map<std::string, PreferenceValue, std::less<>>;

// a + b held to the int range.
inline int saturatingAdd(long long a, long long b) {
  const long long sum = a + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace stuntline
