// What the room service reads the time from and connects through. None given: the steady
// clock and UDP, as the game runs. A test gives a stepped clock and a memory network, so
// its games and server run frame by frame in simulated time.
#pragma once

#include <memory>

#include "platform/net/TimeSource.hpp"
#include "platform/net/Transport.hpp"

namespace stuntline::net {

struct NetworkLinks {
  std::shared_ptr<TimeSource> clock;
  std::shared_ptr<Transport> transport;
};

}  // namespace stuntline::net
