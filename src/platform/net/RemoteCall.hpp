// Remote calls as the components that run them see them: a name, typed arguments and
// who sent it. A component offers remote calls by implementing RemoteCallReceiver; the
// service runs a call on every component of the identity's scene object that offers it.
//
// A game declares each call it sends once, as a RemoteCallDecl (its name and its
// arguments' types), and hands the service tables of them; sender and receiver both go
// through the declaration, and the service refuses, before any component sees it, a call
// that no table holds or whose arguments do not fit its declaration.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/net/NetValue.hpp"

namespace stuntline::net {

// A wrong argument type or count; the frame loop logs it with the component and hook.
class RemoteArgsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RemoteArgs {
 public:
  RemoteArgs() = default;
  explicit RemoteArgs(std::vector<NetValue> values) : values_(std::move(values)) {}
  std::size_t size() const { return values_.size(); }
  const std::vector<NetValue>& values() const { return values_; }
  std::int32_t int32(std::size_t i) const { return get<std::int32_t>(i); }
  float float32(std::size_t i) const { return get<float>(i); }
  double float64(std::size_t i) const { return get<double>(i); }
  bool boolean(std::size_t i) const { return get<bool>(i); }
  const std::string& string(std::size_t i) const { return get<std::string>(i); }

 private:
  template <class T>
  const T& get(std::size_t i) const {
    if (i >= values_.size())
      throw RemoteArgsError("remote call has " + std::to_string(values_.size()) +
                            " arguments, wanted argument " + std::to_string(i + 1));
    if (const T* v = std::get_if<T>(&values_[i])) return *v;
    throw RemoteArgsError("remote call argument " + std::to_string(i + 1) + " is " + describe(values_[i]) +
                          ", wanted " + std::string(tagName(tagOf(NetValue(T{})))));
  }
  std::vector<NetValue> values_;
};

struct RemoteCallInfo {
  std::int32_t senderActor = 0;
  bool fromHere = false;  // ran on the sender itself
};

class RemoteCallReceiver {
 public:
  virtual ~RemoteCallReceiver() = default;
  // Runs the operation `name` when this component offers it; false when it does not.
  virtual bool onRemoteCall(std::string_view name, const RemoteArgs& args, const RemoteCallInfo& info) = 0;
};

// --- declared calls ----------------------------------------------------------------------

// One call as a table holds it: its name and the wire types of its arguments, in order.
struct RemoteCallSignature {
  std::string_view name;
  std::vector<ValueTag> args;
};

// The calls one part of a game sends and offers. `owner` names that part in the line a
// refused call is logged with ("race: dropped the remote call ...").
struct RemoteCallTable {
  std::string_view owner;
  std::vector<RemoteCallSignature> calls;
};

// Why `args` do not fit `signature`: "2 arguments, wanted 1", "argument is string \"x\",
// wanted an int" (a call of one argument), "argument 2 is ..., wanted a float". None when
// they fit.
std::optional<std::string> argumentsMismatch(const RemoteCallSignature& signature,
                                             const std::vector<NetValue>& args);

// The signature of `name` in `tables`, and the table that holds it; none when no table does.
struct FoundCall {
  const RemoteCallTable* table = nullptr;
  const RemoteCallSignature* signature = nullptr;
};
FoundCall findCall(const std::vector<RemoteCallTable>& tables, std::string_view name);

// The wire tag of an argument type: one of NetValue's alternatives.
template <class T>
constexpr ValueTag tagFor() {
  if constexpr (std::is_same_v<T, std::int32_t>)
    return ValueTag::Int32;
  else if constexpr (std::is_same_v<T, float>)
    return ValueTag::Float32;
  else if constexpr (std::is_same_v<T, double>)
    return ValueTag::Float64;
  else if constexpr (std::is_same_v<T, bool>)
    return ValueTag::Bool;
  else {
    static_assert(std::is_same_v<T, std::string>, "a remote call argument is one of NetValue's types");
    return ValueTag::String;
  }
}

// A remote call declared once, its name and argument types: the sender builds its
// arguments from it (NetworkIdentity::call), the receiver reads them back through it, and
// its signature goes into the table the service checks every call against.
template <class... Args>
class RemoteCallDecl {
 public:
  constexpr explicit RemoteCallDecl(std::string_view name) : name_(name) {}

  constexpr std::string_view name() const { return name_; }
  bool is(std::string_view name) const { return name == name_; }
  RemoteCallSignature signature() const { return {name_, {tagFor<Args>()...}}; }
  std::vector<NetValue> pack(Args... args) const { return {NetValue(std::move(args))...}; }

  // The arguments as their declared types; none, with `why` set, when they do not fit.
  // The service has checked every call that reaches a component, so this fails only for
  // a call handed to a component some other way.
  std::optional<std::tuple<Args...>> read(const RemoteArgs& args, std::string* why) const {
    if (auto bad = argumentsMismatch(signature(), args.values())) {
      if (why) *why = *bad;
      return std::nullopt;
    }
    return readAll(args, std::index_sequence_for<Args...>{});
  }

 private:
  template <std::size_t... I>
  static std::tuple<Args...> readAll(const RemoteArgs& args, std::index_sequence<I...>) {
    return {std::get<Args>(args.values()[I])...};
  }
  std::string_view name_;
};

}  // namespace stuntline::net
