// What of a recorded ride is shown when it is watched again from the win page, and how
// fast it plays.
//
// The winning run is the stretch from the last moment the bike was freshly placed to the
// ride's end: the level's start (a restart reloads the level, so it starts a new ride), or
// the last time the bike was put back at a checkpoint. The crashes, loss pages and waits
// before it are no part of it. A ride plays the same only from its first frame, so the
// frames before the winning run still run, unseen and unheard, back to back, and the
// watcher sees the run from its start. Played fast, several recorded frames run for each
// shown one (the last of the ride always shown). A watcher who leaves has the rest run
// unseen too, so the level ends as it did when it was ridden.
#pragma once

#include <cstddef>

#include "replay/Ride.hpp"

namespace stuntline {

// At most this many frames run unseen before a frame is shown (a minute of a level at 40
// frames a second): a window stays alive through a long run-up.
inline constexpr int kUnseenFramesPerShown = 2400;

// The first frame of the winning run: the last frame at which the bike was put back at a
// checkpoint, or 0.
std::size_t winningRunStart(const Ride& ride);

struct WatchPlan {
  std::size_t frames = 0;    // the ride's frames
  std::size_t showFrom = 0;  // the first frame shown
  int speed = 1;             // recorded frames per shown frame
  bool leaving = false;      // the watcher has left: nothing more of the ride is shown

  // Frames to run unseen before the next shown frame, `next` being the next frame to play.
  int unseenBefore(std::size_t next) const;
  // True for a frame of the winning run while the watcher stays: it is heard (and shown,
  // unless fast forward runs it unseen).
  bool watched(std::size_t frame) const { return !leaving && frame >= showFrom; }
  // True when the frame shown after those is a recorded one not to be watched (still
  // before the winning run, or after the watcher left): the screen is covered.
  bool hidden(std::size_t next) const;
};

// The winning run of `ride`, at normal speed.
WatchPlan watchPlanFor(const Ride& ride);

}  // namespace stuntline
