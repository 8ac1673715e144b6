// The typed values that travel over the room service: remote-call arguments, player
// properties and state-stream entries. Each keeps its exact type on the wire, so a
// 32-bit float sent is a 32-bit float read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace stuntline::net {

using NetValue = std::variant<std::int32_t, float, double, bool, std::string>;

// Wire tags, one per alternative of NetValue, in the same order.
enum class ValueTag : std::uint8_t { Int32 = 1, Float32 = 2, Float64 = 3, Bool = 4, String = 5 };

inline ValueTag tagOf(const NetValue& v) { return static_cast<ValueTag>(v.index() + 1); }
std::string_view tagName(ValueTag tag);
// "int 3", "float 1.5", "string \"x\"": for log lines and test messages.
std::string describe(const NetValue& v);

// A player's property table or a change to it: keys in the order they were set.
using PropertyTable = std::vector<std::pair<std::string, NetValue>>;

// Merges `change` into `table` per key (a key already present keeps its place).
void mergeProperties(PropertyTable& table, const PropertyTable& change);
const NetValue* findProperty(const PropertyTable& table, std::string_view key);

}  // namespace stuntline::net
