// Frame and physics time as the game reads it. Game time advances by the scaled frame
// delta; pausing sets the time scale to a tiny value rather than zero.
#pragma once

#include <cstdint>

namespace stuntline {

class Time {
 public:
  // Scaled seconds of this frame; inside a physics step, the fixed step.
  double delta() const { return inPhysicsStep_ ? fixedStep_ : frameDelta_; }
  double frameDelta() const { return frameDelta_; }
  double unscaledDelta() const { return unscaledDelta_; }
  double fixedStep() const { return fixedStep_; }
  double gameTime() const { return gameTime_; }
  double unscaledTime() const { return unscaledTime_; }
  double timeScale() const { return timeScale_; }
  int targetFrameRate() const { return targetFrameRate_; }
  std::uint64_t frameCount() const { return frameCount_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }

  void setTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
  void setFixedStep(double step) { fixedStep_ = step > 1e-4 ? step : 1e-4; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // Real seconds one frame lasts when frames are paced (headless runs use exactly this).
  double targetFrameSeconds() const { return 1.0 / (targetFrameRate_ > 0 ? targetFrameRate_ : 60); }

 private:
  friend class Engine;
  double frameDelta_ = 0;
  double unscaledDelta_ = 0;
  double fixedStep_ = 0.02;
  double gameTime_ = 0;
  double unscaledTime_ = 0;
  double timeScale_ = 1;
  double physicsAccumulator_ = 0;
  int targetFrameRate_ = 60;
  std::uint64_t frameCount_ = 0;
  bool inPhysicsStep_ = false;
};

}  // namespace stuntline
