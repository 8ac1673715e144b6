/*
 * Names and prints wire values, and keeps property tables as flat lists searched from the front,
 * so keys stay in the order they were first set.
 */
#include "platform/net/NetValue.hpp"

#include <sstream>

namespace stuntline::net {

std::string_view tagName(ValueTag tag) {
  switch (tag) {
    case ValueTag::Int32:
      return "int";
    case ValueTag::Float32:
      return "float";
    case ValueTag::Float64:
      return "double";
    case ValueTag::Bool:
      return "bool";
    case ValueTag::String:
      return "string";
  }
  return "unknown";
}

std::string describe(const NetValue& v) {
  std::ostringstream out;
  out << tagName(tagOf(v)) << ' ';
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) {
          out << '"' << x << '"';
        } else if constexpr (std::is_same_v<T, bool>) {
          out << (x ? "true" : "false");
        } else {
          out << x;
        }
      },
      v);
  return out.str();
}

// A key repeated within `change` ends with its last value: merging a=1, a=2 into an empty table
// appends 1, then overwrites it with 2.
void mergeProperties(PropertyTable& table, const PropertyTable& change) {
  for (const auto& [key, value] : change) {
    bool found = false;
    for (auto& [k, v] : table)
      if (k == key) {
        v = value;
        found = true;
        break;
      }
    if (!found) table.emplace_back(key, value);
  }
}

// The pointer leads into the table and goes stale once mergeProperties adds a key.
const NetValue* findProperty(const PropertyTable& table, std::string_view key) {
  for (const auto& [k, v] : table)
    if (k == key) return &v;
  return nullptr;
}

}  // namespace stuntline::net
