// The phases of a race on one peer.
#pragma once

#include <cstdint>

namespace stuntline {

enum class RaceState : std::int32_t { PRE_START = 0, COUNTDOWN = 1, RACING = 2, FINISHED = 3 };

}  // namespace stuntline
