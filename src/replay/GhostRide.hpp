// The best run riding along as a ghost: a second simulation of the recorded ride, in a
// world of its own (so it touches nothing of the player's), whose bike's parts are drawn
// translucent in the player's scene. The game supplies how a ghost is made (a second,
// headless game playing the ride); the ride keeper advances it in step with the player's
// game time and poses the ghost bike from it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/Math.hpp"
#include "replay/Ride.hpp"

namespace stuntline {

class Engine;

// The bike parts a ghost shows, by their object names in the bike and ghost templates.
inline constexpr std::array<const char*, 5> kGhostParts = {"Body", "FrontFork", "FrontWheel", "RearFork",
                                                           "RearWheel"};

struct PartPose {
  Vec3 position{0, 0, 0};
  Quat rotation = kIdentityRotation;
};
using BikePose = std::array<PartPose, kGhostParts.size()>;

// The world poses of the engine's current bike's parts; none without a bike.
std::optional<BikePose> bikePoseOf(Engine& engine);

class GhostRide {
 public:
  virtual ~GhostRide() = default;
  // Runs the ghost's frames until its ride has lasted `seconds` of game time, or is over.
  virtual void advanceTo(double seconds) = 0;
  // The ghost bike's pose now; none before its bike exists.
  virtual std::optional<BikePose> pose() = 0;
};

using GhostFactory = std::function<std::unique_ptr<GhostRide>(const Ride&)>;

}  // namespace stuntline
