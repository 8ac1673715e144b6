// The ride keeper: records every run of a level as a Ride and plays rides back, as the
// engine's frame clock (frame lengths), the bike's rider feed (readings) and the menu
// controller's ride events (ends, repositions, watch again). It wires three parts to the
// frame: the recorder (RideRecorder.hpp) writes down the runs and keeps them, the player
// (RidePlayer.hpp) plays a ride back or shows its winning run again, and the ghost
// (RideGhost.hpp) brings the level's kept best run along with a recorded run.
//
// A ride begins with the first frame after a level's scene loads; a load asked for ends the
// ride being recorded before the frame that asked for it, as the scene change would end it.
// A won ride becomes the level's best run when it scores more than the kept one. Of a ride
// played back nothing is banked or recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "bike/RiderFeed.hpp"
#include "core/Engine.hpp"
#include "replay/BestRides.hpp"
#include "replay/GhostRide.hpp"
#include "replay/Ride.hpp"
#include "replay/RideGhost.hpp"
#include "replay/RideHash.hpp"
#include "replay/RidePlayer.hpp"
#include "replay/RideRecorder.hpp"
#include "ui/RideEvents.hpp"

namespace stuntline {

class SceneManager;

struct RideSettings {
  std::optional<std::filesystem::path> bestRides;  // the best runs' folder; none: kept nowhere
  std::optional<std::filesystem::path> recordTo;   // --record FILE
  GhostFactory ghost;                              // none: no ghost rides along
};

class RideDirector : public RiderFeed, public RideEvents, public FrameClock {
 public:
  RideDirector(Engine& engine, RideSettings settings);
  ~RideDirector() override;

  // --- FrameClock, RiderFeed, RideEvents --------------------------------------------------
  double frameSeconds(Engine& engine, double realSeconds) override;
  int unseenFrames(Engine& engine) override;
  void read(rider::RiderSample& sample) override;
  void won(WinBank bank) override;
  void lost() override;
  void repositioned() override;
  bool watching() const override { return mode_ == Mode::Playing || mode_ == Mode::Watched; }
  bool canWatchAgain() const override;
  void watchAgain() override;
  void stopWatching() override;
  void setWatchSpeed(int framesPerShown) override;
  int watchSpeed() const override { return player_.speed(); }
  void latePhase(Engine&) override;

  // Plays `ride` from the next frames on: its level loads at the end of this frame.
  void play(Ride ride);
  // The next runs of `ride`'s level have it along as their ghost, named `name`, in place of
  // the kept best run (a world record to race), until a run of another level starts.
  void raceNext(Ride ride, std::string name);
  // Plays the winning run of `ride` (see WatchPlan.hpp), as the win page's button does.
  void watch(Ride ride);
  // The played ride's outcome once all its frames have run.
  const std::optional<ReplayResult>& replayResult() const { return player_.result(); }
  bool playing() const { return mode_ == Mode::Playing || player_.queued(); }
  // Game time since the played ride's first frame (0 before it).
  double playedSeconds() const;
  // Ends the ride being recorded as it stands (the game is ending) and writes it where asked.
  void finish();
  // The last ride recorded to its end, or played.
  const std::optional<Ride>& lastRide() const { return lastRide_; }

 private:
  enum class Mode { Idle, Recording, Playing, Watched };

  SceneManager* scenes();
  // Calls sceneChanged() once for each scene load since the last call.
  void noticeSceneChange();
  void sceneChanged();
  // The recorder has ended its ride: it is the last one.
  void recordingEnded();
  // The played ride's frames are over (or its level is left).
  void endPlaying();

  Engine& engine_;
  Mode mode_ = Mode::Idle;
  std::uint64_t loadsSeen_ = 0;
  std::uint64_t requestsSeen_ = 0;  // the scene loads asked for, as last seen
  RideStateHasher hasher_;          // hashes the end state each recorded frame
  double startGameTime_ = 0;
  RideRecorder recorder_;
  RidePlayer player_;
  RideGhost ghost_;
  std::optional<Ride> lastRide_;
};

// The engine's ride keeper, if the game has one.
RideDirector* rideDirector(const Engine& engine);
// Installs a ride keeper into the engine (a service and the frame clock).
RideDirector& installRideDirector(Engine& engine, RideSettings settings);

}  // namespace stuntline
