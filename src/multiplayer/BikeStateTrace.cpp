// The bike-state trace (see BikeStateTrace.hpp).
#include "multiplayer/BikeStateTrace.hpp"

#include <chrono>
#include <cstdio>

namespace stuntline::race {

void BikeStateTrace::note(const Engine& engine, std::int32_t identity, bool written, const Vec3& position) {
  BikeStateTrace* trace = engine.findState<BikeStateTrace>();
  if (!trace) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  trace->entries.push_back(
      {std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), identity, written, position});
}

std::string BikeStateTrace::text() const {
  std::string out;
  char line[160];
  for (const Entry& e : entries) {
    // %a keeps every bit of the floats, so a written state and its reading compare equal.
    std::snprintf(line, sizeof line, "%lld %d %c %a %a %a\n", static_cast<long long>(e.steadyNs), e.identity,
                  e.written ? 'w' : 'r', static_cast<double>(e.position.x), static_cast<double>(e.position.y),
                  static_cast<double>(e.position.z));
    out += line;
  }
  return out;
}

}  // namespace stuntline::race
