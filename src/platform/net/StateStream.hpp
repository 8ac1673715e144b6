// A network identity's state stream for one send: on the owner the components write
// their values in order; on every other peer the same components read them back in the
// same order and with the same types. Reading past the end or a different type throws
// StateStreamError, which the frame loop logs with the component.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Math.hpp"
#include "platform/net/NetValue.hpp"

namespace stuntline::net {

class StateStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StateStream {
 public:
  // A stream to write into.
  StateStream() : writing_(true) {}
  // A stream to read what the owner wrote.
  explicit StateStream(std::vector<NetValue> values) : writing_(false), values_(std::move(values)) {}

  bool isWriting() const { return writing_; }
  bool isReading() const { return !writing_; }

  void write(std::int32_t v) { put(v); }
  void write(float v) { put(v); }
  void write(double v) { put(v); }
  void write(bool v) { put(v); }
  void write(std::string v) { put(std::move(v)); }
  // Three floats x, y, z.
  void write(const Vec3& v);
  // Four floats x, y, z, w.
  void write(const Quat& q);

  std::int32_t readInt() { return take<std::int32_t>(); }
  float readFloat() { return take<float>(); }
  double readDouble() { return take<double>(); }
  bool readBool() { return take<bool>(); }
  std::string readString() { return take<std::string>(); }
  Vec3 readVec3();
  Quat readQuat();

  const std::vector<NetValue>& values() const { return values_; }
  std::vector<NetValue> takeValues() { return std::move(values_); }

 private:
  void put(NetValue v);
  template <class T>
  T take() {
    if (writing_) throw StateStreamError("reading from a state stream that is being written");
    if (next_ >= values_.size())
      throw StateStreamError("state stream holds " + std::to_string(values_.size()) +
                             " values; read past its end");
    if (const T* v = std::get_if<T>(&values_[next_])) {
      ++next_;
      return *v;
    }
    throw StateStreamError("state stream value " + std::to_string(next_ + 1) + " is " +
                           describe(values_[next_]) + ", read as " +
                           std::string(tagName(tagOf(NetValue(T{})))));
  }
  bool writing_;
  std::vector<NetValue> values_;
  std::size_t next_ = 0;
};

// Components that take part in their identity's state stream implement this.
class StateStreamer {
 public:
  virtual ~StateStreamer() = default;
  virtual void onStateStream(StateStream& stream) = 0;
};

}  // namespace stuntline::net
