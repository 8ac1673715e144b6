// The ghost half of the ride keeper (see RideGhost.hpp).
#include "replay/RideGhost.hpp"

#include <exception>
#include <utility>

#include "bike/BikeController.hpp"
#include "core/Engine.hpp"
#include "platform/scene/SceneManager.hpp"
#include "replay/BestRides.hpp"
#include "storage/PreferenceKeys.hpp"

namespace stuntline {

// Brings a second bike along with a run, posed from a recorded ride. start() picks the ride, a
// raced one before the kept best, then builds the ghost through the factory and its visible bike
// from the scene's content; pose() moves that bike to a given time, and drop() removes both.
// Failures caught along the way are logged and cost only the ghost, never the run. start() does
// not clear an earlier ghost, so drop() comes first at a scene change.
RideGhost::RideGhost(Engine& engine, GhostFactory factory, std::optional<std::filesystem::path> bestRides)
    : engine_(engine), factory_(std::move(factory)), bestRides_(std::move(bestRides)) {}

RideGhost::~RideGhost() = default;

void RideGhost::raceNext(Ride ride, std::string name) {
  raced_ = std::move(ride);
  racedName_ = std::move(name);
}

void RideGhost::start(const std::string& level) {
  if (!factory_) return;
  // The raced ride outlives a run, so restarting its level races it again; starting another level
  // forgets it for good.
  if (raced_ && raced_->level != level) raced_.reset();
  if (raced_) {
    SceneManager* s = engine_.service<SceneManager>();
    try {
      ghost_ = factory_(*raced_);
      if (s) ghostBike_ = s->content().instantiate("GhostBike", nullptr, "GhostBike");
    } catch (const std::exception& e) {
      engine_.log().write(std::string("ghost: ") + e.what() + "; no ghost this run");
      // The ghost may exist already when its bike fails to load, so both are cleared together.
      drop();
      return;
    }
    engine_.log().write("ghost: " + racedName_ + "'s run of " + level + " (score " + std::to_string(raced_->score) +
                        ") rides along");
    return;
  }
  if (!bestRides_) return;
  // The settings' choice: the best run by score, or the fastest; a level with no fastest
  // run kept yet (won before the fastest were kept) has its best by score ride along.
  const bool byTime = engine_.preferences().getString(prefkeys::GhostRide) == "time";
  std::optional<Ride> best;
  const char* which = "best";
  try {
    // Any setting other than "time" means the best by score. A file that cannot be decoded ends
    // the search; only a missing fastest run falls back to the score.
    if (byTime) {
      best = BestRides(*bestRides_, RideRank::Time).load(level);
      which = "fastest";
    }
    if (!best) {
      best = BestRides(*bestRides_).load(level);
      which = "best";
    }
  } catch (const RideFileError& e) {
    engine_.log().write(std::string("ghost: ") + e.what() + "; no ghost this run");
    return;
  }
  if (!best) return;
  SceneManager* s = engine_.service<SceneManager>();
  try {
    ghost_ = factory_(*best);
    if (s) ghostBike_ = s->content().instantiate("GhostBike", nullptr, "GhostBike");
  } catch (const std::exception& e) {
    engine_.log().write(std::string("ghost: ") + e.what() + "; no ghost this run");
    drop();
    return;
  }
  engine_.log().write(std::string("ghost: the ") + which + " run of " + level + " (score " +
                      std::to_string(best->score) + ") rides along");
}

void RideGhost::pose(double seconds) {
  if (!ghost_) return;
  try {
    ghost_->advanceTo(seconds);
    const auto pose = ghost_->pose();
    SceneObject* bike = ghostBike_.tryGet();
    if (!bike) return;
    // Without a pose for this moment the bike is hidden, not destroyed, so a later pose can show
    // it again.
    bike->setActive(pose.has_value());
    if (!pose) return;
    for (std::size_t i = 0; i < kGhostParts.size(); ++i)
      if (const auto part = bike->findChild(kGhostParts[i]))
        part->transform().setPose((*pose)[i].position, (*pose)[i].rotation);
  } catch (const std::exception& e) {
    engine_.log().write(std::string("ghost: ") + e.what() + "; the ghost leaves");
    drop();
  }
}

// Does no harm with no ghost riding: the handle is tested before the bike is destroyed.
void RideGhost::drop() {
  ghost_.reset();
  if (SceneObject* bike = ghostBike_.tryGet()) engine_.destroy(*bike);
  ghostBike_.reset();
}

std::optional<BikePose> bikePoseOf(Engine& engine) {
  const BikeController* bike = BikeController::instance(engine);
  if (!bike) return std::nullopt;
  const Handle<SceneObject> parts[] = {bike->bikeBody, bike->frontFork, bike->frontWheel, bike->rearFork,
                                       bike->rearWheel};
  BikePose pose;
  for (std::size_t i = 0; i < pose.size(); ++i) {
    const SceneObject* part = parts[i].tryGet();
    // One missing part means no pose at all, so a caller never gets one partly filled with
    // defaults.
    if (!part) return std::nullopt;
    pose[i] = {part->transform().position(), part->transform().rotation()};
  }
  return pose;
}

}  // namespace stuntline
