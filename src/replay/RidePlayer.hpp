// The playing half of the ride keeper: a recorded ride played back, or watched again from
// the win page.
//
// Playing, the level of the ride loads, and the ride starts from the recorded carry, seed
// and step; every frame gets its recorded length, time scale, play gate and rider reading,
// and the bike is put back where it was. Nothing of a played ride is banked or recorded.
// When its frames are played the end, score and final hash are held against the recorded
// ones. Watched again, only the winning run is shown (WatchPlan.hpp): the frames before it
// run unseen and silenced, fast forward runs several frames per shown one, and leaving
// runs the rest unseen and puts the win page back (for a ride that was not won, the menu).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bike/RiderInput.hpp"
#include "replay/Ride.hpp"
#include "replay/RideHash.hpp"
#include "replay/WatchPlan.hpp"

namespace stuntline {

class Engine;

// How a played ride ended against its recording.
struct ReplayResult {
  RideEnd end = RideEnd::None;
  int score = 0;
  int coins = 0;
  std::uint64_t hash = 0;
  std::size_t frames = 0;
  bool asRecorded = false;
};

class RidePlayer {
 public:
  RidePlayer(Engine& engine, RideStateHasher& hasher);

  // `ride` is to be played once its level has loaded (asked for now); `watched`: only its
  // winning run is shown.
  void queue(Ride ride, bool watched);
  bool queued() const { return pending_.has_value(); }
  // A scene has loaded, the `loads`th: true when it is the level of the ride queued, which
  // starts playing. A load asked for before the ride was queued is not the ride's.
  bool sceneLoaded(const std::string& name, std::uint64_t loads);

  // The recorded frames not yet played.
  bool framesLeft() const { return next_ < played_.frames.size(); }
  // Plays the next recorded frame and gives its length.
  double frame();
  // The rider reading of the frame being played.
  void read(rider::RiderSample& sample) const;
  // How the ride ends as it is played.
  void endedAs(RideEnd end) { playedEnd_ = end; }
  // All the frames have been played (or the level left): the outcome is taken.
  void end();
  // The watched ride's frames are over and the watcher leaves: the win page as the ride
  // left it (the menu, for a ride that was not won).
  void leave();

  // Frames to run unseen before the next shown one; the screen covered for them.
  int unseenFrames();
  // Leaves the watch: the frames left run unseen first.
  void stopWatching() { plan_.leaving = true; }
  bool leaving() const { return plan_.leaving; }
  void setSpeed(int framesPerShown);
  int speed() const { return plan_.speed; }
  // The screen uncovered and a fresh plan: the scene the ride played in is gone.
  void reset();

  const Ride& played() const { return played_; }
  const std::optional<ReplayResult>& result() const { return result_; }

 private:
  void start();
  // The screen covered while frames that are not watched run.
  void hide(bool hidden);

  Engine& engine_;
  RideStateHasher& hasher_;
  std::optional<Ride> pending_;
  std::uint64_t pendingFrom_ = 0;  // the scene loads before the pending ride was asked for
  bool pendingWatch_ = false;      // the pending ride is watched (its winning run), not played whole
  Ride played_;
  std::size_t next_ = 0;
  RideEnd playedEnd_ = RideEnd::None;
  std::optional<ReplayResult> result_;
  WatchPlan plan_;
  bool hidden_ = false;
};

}  // namespace stuntline
