// The winning run of a ride and the frames run unseen around it (see WatchPlan.hpp).
#include "replay/WatchPlan.hpp"

#include <algorithm>

namespace stuntline {

std::size_t winningRunStart(const Ride& ride) {
  std::size_t start = 0;
  for (const std::uint32_t f : ride.repositions)
    if (f < ride.frames.size()) start = std::max<std::size_t>(start, f);
  return start;
}

WatchPlan watchPlanFor(const Ride& ride) {
  WatchPlan plan;
  plan.frames = ride.frames.size();
  plan.showFrom = winningRunStart(ride);
  return plan;
}

int WatchPlan::unseenBefore(std::size_t next) const {
  if (next >= frames) return 0;  // the recorded frames are over
  const std::size_t budget = kUnseenFramesPerShown;
  // Leaving: every frame left, so that the frame shown next is past the ride's end.
  if (leaving) return static_cast<int>(std::min(frames - next, budget));
  if (next < showFrom) return static_cast<int>(std::min(showFrom - next, budget));
  const std::size_t extra = speed > 1 ? static_cast<std::size_t>(speed - 1) : 0;
  return static_cast<int>(std::min(extra, frames - next - 1));
}

bool WatchPlan::hidden(std::size_t next) const {
  const std::size_t shown = next + static_cast<std::size_t>(unseenBefore(next));
  return shown < frames && !watched(shown);
}

}  // namespace stuntline
