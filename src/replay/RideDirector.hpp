// The ride keeper: records every run of a level as a Ride and plays rides back, as the
// engine's frame clock (frame lengths), the bike's rider feed (readings) and the menu
// controller's ride events (ends, repositions, watch again).
//
// A ride begins with the first frame after a level's scene loads and ends when the level
// is won (the frame the finish is reached), when it is left (with the frame before the
// one that asked for a scene load, as REPLAY and MENU do; a loss ends it at the loss
// report unless the bike is put back at a checkpoint after it) or when the game ends.
// While recording, each frame's real length is taken in whole units of 1/10 of the
// target frame time, the remainder carried to the next frame, so that the length the
// game ran is exactly the one written down. A won ride becomes the level's best run when
// it scores more than the kept one; the kept best run rides along as a ghost.
//
// Playing, the keeper loads the ride's level, starts it from the recorded carry, seed and
// step, and gives every frame its recorded length, time scale, play gate and rider
// reading; nothing of a watched ride is banked or recorded. When its frames are played it
// compares how it ended with the recorded end, score and final hash. Watched again from
// the win page, only the winning run is shown (WatchPlan.hpp): the frames before it run
// unseen and silenced, fast forward runs several frames per shown one, and leaving runs
// the rest unseen and puts the win page back (for a ride played from a file that was not
// won, the menu).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bike/RiderFeed.hpp"
#include "core/Engine.hpp"
#include "replay/BestRides.hpp"
#include "replay/GhostRide.hpp"
#include "replay/Ride.hpp"
#include "replay/RideHash.hpp"
#include "replay/WatchPlan.hpp"
#include "ui/RideEvents.hpp"

namespace stuntline {

class SceneManager;

struct RideSettings {
  std::optional<std::filesystem::path> bestRides;  // the best runs' folder; none: kept nowhere
  std::optional<std::filesystem::path> recordTo;   // --record FILE
  GhostFactory ghost;                              // none: no ghost rides along
};

// How a played ride ended against its recording.
struct ReplayResult {
  RideEnd end = RideEnd::None;
  int score = 0;
  int coins = 0;
  std::uint64_t hash = 0;
  std::size_t frames = 0;
  bool asRecorded = false;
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
  int watchSpeed() const override { return plan_.speed; }
  void latePhase(Engine&) override;

  // Plays `ride` from the next frames on: its level loads at the end of this frame.
  void play(Ride ride);
  // The next runs of `ride`'s level have it along as their ghost, named `name`, in place of
  // the kept best run (a world record to race), until a run of another level starts.
  void raceNext(Ride ride, std::string name);
  // Plays the winning run of `ride` (see WatchPlan.hpp), as the win page's button does.
  void watch(Ride ride);
  // The played ride's outcome once all its frames have run.
  const std::optional<ReplayResult>& replayResult() const { return result_; }
  bool playing() const { return mode_ == Mode::Playing || pending_.has_value(); }
  // Game time since the played ride's first frame (0 before it).
  double playedSeconds() const;
  // Ends the ride being recorded as it stands (the game is ending) and writes it where asked.
  void finish();
  // The last ride recorded to its end, or played.
  const std::optional<Ride>& lastRide() const { return lastRide_; }

 private:
  enum class Mode { Idle, Recording, Playing, Watched };
  // How a ride would end here: its first `frames` frames, the state after them (the words
  // its hash is taken of, hashed only for the end a ride is given; none taken: hash 0).
  struct EndState {
    std::size_t frames = 0;
    bool taken = false;
    std::vector<std::uint32_t> words;
    int score = 0, coins = 0;
    std::uint64_t hash() const { return taken ? hashRideWords(words) : 0; }
  };

  SceneManager* scenes();
  // Calls sceneChanged() once for each scene load since the last call.
  void noticeSceneChange();
  void sceneChanged();
  void startRecording(const std::string& level);
  // The level is being left (a load asked for, or done): the ride being recorded ends.
  void endLeftRide();
  void startPlaying();
  double recordFrame(double realSeconds);
  double playFrame();
  // The end state now, written over `into` (keeping the room of its words).
  void takeEndState(EndState& into);
  static void close(Ride& ride, RideEnd end, const EndState& state);
  void endRide(Ride ride);
  // The run just won sets the level's best time (its clock against the stored best).
  bool setsBestTime(const std::string& level);
  void endPlaying();
  // The watcher has left a watched ride and its frames are over: the ride's score and the
  // win page as they were (the menu, for a ride that was not won).
  void leaveWatching();
  // The screen covered and the sound silenced while frames that are not watched run.
  void hideWatching(bool hidden);
  void startGhost(const std::string& level);
  void poseGhost();
  void dropGhost();
  void showWatching(bool watching);

  Engine& engine_;
  RideSettings settings_;
  Mode mode_ = Mode::Idle;
  std::uint64_t loadsSeen_ = 0;
  std::uint64_t requestsSeen_ = 0;  // the scene loads asked for, as last seen
  RideStateHasher hasher_;          // hashes the end state each recorded frame
  double startGameTime_ = 0;

  // Recording.
  Ride ride_;
  double quantumCarry_ = 0;
  bool wonInFrame_ = false;
  bool lostInFrame_ = false;
  WinBank bank_;  // banks the win when its ride is closed
  bool repositionedInFrame_ = false;
  std::optional<EndState> loss_;
  EndState atFrameStart_;  // the ride as it would end at the frame being run, had it not run
  bool written_ = false;   // --record has written a ride that ended

  // Playing.
  std::optional<Ride> pending_;
  std::uint64_t pendingFrom_ = 0;  // the scene loads before the pending ride was asked for
  Ride played_;
  std::size_t next_ = 0;
  RideEnd playedEnd_ = RideEnd::None;
  std::optional<ReplayResult> result_;
  bool pendingWatch_ = false;  // the pending ride is watched (its winning run), not played whole
  WatchPlan plan_;
  bool hidden_ = false;

  std::optional<Ride> lastRide_;
  std::optional<Ride> raced_;  // raceNext()'s ride
  std::string racedName_;
  std::unique_ptr<GhostRide> ghost_;
  Handle<SceneObject> ghostBike_;
};

// The engine's ride keeper, if the game has one.
RideDirector* rideDirector(const Engine& engine);
// Installs a ride keeper into the engine (a service and the frame clock).
RideDirector& installRideDirector(Engine& engine, RideSettings settings);

}  // namespace stuntline
