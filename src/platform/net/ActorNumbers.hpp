// The actor numbers of one room. A player's identities are actor * 1000 + n (n = 1..999),
// so the largest actor is the one whose identities still fit a signed 32-bit number.
// Numbers are handed out in turn, skipping those in use, and start again from 1 after the
// largest: a room never runs out of them, however many players come and go, and a number
// comes back only after every other one has had its turn.
#pragma once

#include <cstdint>
#include <limits>

namespace stuntline::net {

class ActorNumbers {
 public:
  static constexpr std::int32_t kIdentitiesPerActor = 1000;
  static constexpr std::int32_t kLargest =
      (std::numeric_limits<std::int32_t>::max() - (kIdentitiesPerActor - 1)) / kIdentitiesPerActor;

  // `next` is the first number handed out (1 for a new room).
  explicit ActorNumbers(std::int32_t next = 1) : next_(next >= 1 && next <= kLargest ? next : 1) {}

  // The next number for which inUse(number) is false. A room holds far fewer players than
  // there are numbers, so one is always found.
  template <class InUse>
  std::int32_t take(const InUse& inUse) {
    for (;;) {
      const std::int32_t n = next_;
      next_ = n == kLargest ? 1 : n + 1;
      if (!inUse(n)) return n;
    }
  }

 private:
  std::int32_t next_;
};

}  // namespace stuntline::net
