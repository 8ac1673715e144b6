// Remote calls as the components that run them see them: a name, typed arguments and
// who sent it. A component offers remote calls by implementing RemoteCallReceiver; the
// service runs a call on every component of the identity's scene object that offers it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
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

}  // namespace stuntline::net
