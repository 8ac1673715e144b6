// What sets a frame's length: given the real seconds since the last frame, the seconds the
// frame runs. A recorded ride notes each frame's length here (in whole units it can write
// down exactly), and a replay gives back the recorded ones, in a window as headless. A
// replay run through fast also says how many frames to run unseen before the next one
// that is shown.
#pragma once

namespace stuntline {

class Engine;

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Called first thing in every frame, before any phase runs.
  virtual double frameSeconds(Engine& engine, double realSeconds) = 0;
  // Asked before each frame that is shown: how many frames to run unseen first, back to
  // back (each a whole frame, drawn by nobody).
  virtual int unseenFrames(Engine& /*engine*/) { return 0; }
};

}  // namespace stuntline
