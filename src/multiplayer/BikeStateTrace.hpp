// A record of the bike states this game streams and receives, stamped with the machine's
// steady clock, kept only while a run asks for it (it is absent otherwise). Games on one
// machine share that clock, so the same state found as written by its owner and as read
// by a peer gives the delay from the owner's send to the peer's use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Math.hpp"

namespace stuntline::race {

struct BikeStateTrace {
  struct Entry {
    std::int64_t steadyNs = 0;
    std::int32_t identity = 0;
    bool written = false;  // streamed by the owner; false: read on a copy
    Vec3 position{0, 0, 0};
  };
  std::vector<Entry> entries;

  // Adds an entry when `engine` keeps a trace; nothing otherwise.
  static void note(const Engine& engine, std::int32_t identity, bool written, const Vec3& position);
  // One line an entry: "steady_ns identity w|r x y z", the floats exact.
  std::string text() const;
};

}  // namespace stuntline::race
