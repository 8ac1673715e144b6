// Remote-call checks of the race (see RaceChecks.hpp).
#include "multiplayer/RaceChecks.hpp"

#include <cmath>

namespace stuntline::race {
namespace {

// T is deduced from the value and both bounds together, so all three must share one type; that is
// why each overload below passes its own.
template <class T>
std::optional<std::string> outside(T v, T low, T high, std::size_t i) {
  // Both ends are allowed; NaN and the infinities are refused before any comparison.
  if (std::isfinite(v) && v >= low && v <= high) return std::nullopt;
  // The index counts from 0 but the text from 1, so i = 0 reads "argument 1".
  return "argument " + std::to_string(i + 1) + " is " + net::describe(net::NetValue(v)) + ", outside " +
         std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

std::optional<std::string> outsideRange(float v, float low, float high, std::size_t i) {
  return outside(v, low, high, i);
}

std::optional<std::string> outsideRange(double v, double low, double high, std::size_t i) {
  return outside(v, low, high, i);
}

bool dropped(Engine& engine, std::string_view call, const net::RemoteCallInfo& info, const std::string& why) {
  engine.log().write("race: dropped the remote call '" + std::string(call) + "' from player " +
                     std::to_string(info.senderActor) + ": " + why);
  return true;
}

}  // namespace stuntline::race
