// The ghost half of the ride keeper: the level's kept best run (by score, or the fastest,
// as the settings choose) riding along with a recorded run, as a translucent bike in the
// player's scene posed from a ghost game (GhostRide.hpp) kept in step with the run's game
// time. A ghost that cannot be read or made is left out for the run, with a log line.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/Handle.hpp"
#include "replay/GhostRide.hpp"
#include "replay/Ride.hpp"

namespace stuntline {

class Engine;
class SceneObject;

class RideGhost {
 public:
  // `factory`: how a ghost is made (none: no ghost rides along); `bestRides`: where the
  // best runs are kept (none: no ghost either).
  RideGhost(Engine& engine, GhostFactory factory, std::optional<std::filesystem::path> bestRides);
  ~RideGhost();

  // The next runs of `ride`'s level have it along, named `name`, in place of the kept best
  // run (a world record to race), until a run of another level starts.
  void raceNext(Ride ride, std::string name);
  // The raced ride of `level` (raceNext) rides along from now on, else the level's kept
  // best run, if one is kept.
  void start(const std::string& level);
  // Poses the ghost bike as the ghost stands `seconds` of game time into its ride.
  void pose(double seconds);
  // The ghost and its bike leave.
  void drop();
  bool riding() const { return ghost_ != nullptr; }

 private:
  Engine& engine_;
  GhostFactory factory_;
  std::optional<std::filesystem::path> bestRides_;
  std::optional<Ride> raced_;  // raceNext()'s ride
  std::string racedName_;
  std::unique_ptr<GhostRide> ghost_;
  Handle<SceneObject> ghostBike_;
};

}  // namespace stuntline
