/*
 * Each write ends in put, which checks and appends one value; vectors and quaternions travel as
 * separate floats, read back in the same order.
 */
#include "platform/net/StateStream.hpp"

#include "platform/net/Messages.hpp"

namespace stuntline::net {

void StateStream::put(NetValue v) {
  if (!writing_) throw StateStreamError("writing to a state stream that is being read");
  if (values_.size() >= WireLimits::kMaxValues)
    throw StateStreamError("a state stream holds at most " + std::to_string(WireLimits::kMaxValues) +
                           " values");
  if (const auto* s = std::get_if<std::string>(&v); s && s->size() > WireLimits::kMaxStringValueBytes)
    throw StateStreamError("a state-stream string holds at most " +
                           std::to_string(WireLimits::kMaxStringValueBytes) + " bytes");
  values_.push_back(std::move(v));
}

// Not all-or-nothing: with room for one more value, x is stored and y throws.
void StateStream::write(const Vec3& v) {
  write(v.x);
  write(v.y);
  write(v.z);
}

void StateStream::write(const Quat& q) {
  write(q.x);
  write(q.y);
  write(q.z);
  write(q.w);
}

Vec3 StateStream::readVec3() {
  // Declarators initialise left to right, which keeps the reads in stream order; function-call
  // arguments would guarantee no order.
  const float x = readFloat(), y = readFloat(), z = readFloat();
  return {x, y, z};
}

Quat StateStream::readQuat() {
  const float x = readFloat(), y = readFloat(), z = readFloat(), w = readFloat();
  // The constructor takes w first, though the stream carries it last.
  return Quat(w, x, y, z);
}

}  // namespace stuntline::net
