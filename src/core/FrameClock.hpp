// What sets a frame's length: given the real seconds since the last frame, the seconds the
// frame runs. A recorded ride notes each frame's length here (in whole units it can write
// down exactly), and a replay gives back the recorded ones, in a window as headless.
#pragma once

namespace stuntline {

class Engine;

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Called first thing in every frame, before any phase runs.
  virtual double frameSeconds(Engine& engine, double realSeconds) = 0;
};

}  // namespace stuntline
