// Remote-call checks of the race (see RaceChecks.hpp).
#include "multiplayer/RaceChecks.hpp"

#include <cmath>
#include <variant>

namespace stuntline::race {
namespace {

template <class T>
std::optional<T> numberArg(const net::RemoteArgs& args, std::size_t i, T low, T high, std::string* why) {
  if (i >= args.size()) {
    *why = "argument " + std::to_string(i + 1) + " is missing";
    return std::nullopt;
  }
  const T* v = std::get_if<T>(&args.values()[i]);
  if (!v) {
    *why = "argument " + std::to_string(i + 1) + " is " + net::describe(args.values()[i]) + ", wanted a " +
           std::string(net::tagName(net::tagOf(net::NetValue(T{}))));
    return std::nullopt;
  }
  if (!std::isfinite(*v) || *v < low || *v > high) {
    *why = "argument " + std::to_string(i + 1) + " is " + net::describe(args.values()[i]) + ", outside " +
           std::to_string(low) + " to " + std::to_string(high);
    return std::nullopt;
  }
  return *v;
}

}  // namespace

std::optional<std::string> argumentCount(const net::RemoteArgs& args, std::size_t count) {
  if (args.size() == count) return std::nullopt;
  return std::to_string(args.size()) + " arguments, wanted " + std::to_string(count);
}

std::optional<float> floatArg(const net::RemoteArgs& args, std::size_t i, float low, float high,
                              std::string* why) {
  return numberArg<float>(args, i, low, high, why);
}

std::optional<double> doubleArg(const net::RemoteArgs& args, std::size_t i, double low, double high,
                                std::string* why) {
  return numberArg<double>(args, i, low, high, why);
}

bool dropped(Engine& engine, std::string_view call, const net::RemoteCallInfo& info, const std::string& why) {
  engine.log().write("race: dropped the remote call '" + std::string(call) + "' from player " +
                     std::to_string(info.senderActor) + ": " + why);
  return true;
}

}  // namespace stuntline::race
