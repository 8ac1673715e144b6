// Where the bike's rider readings pass on their way in: a ride being recorded notes each
// one, a replay puts the recorded one in its place. The bike asks the engine's service
// once, on creation; without one it acts on what the rider does.
#pragma once

#include "bike/RiderInput.hpp"
#include "core/Service.hpp"

namespace stuntline {

class RiderFeed : public virtual Service {
 public:
  // The reading of this frame tick: noted, or replaced by the recorded one.
  virtual void read(rider::RiderSample& sample) = 0;
};

}  // namespace stuntline
