/*
 * Advances a clock by frame time while playing and writes the sampled pose to the target, or to
 * its own object. Playing, finished and stopped are told apart by two flags, which followers on
 * the same object read through controlsObject().
 */
#include "platform/render/TimelinePlayer.hpp"

#include <stdexcept>

#include "core/Engine.hpp"

namespace stuntline {

void TimelinePlayer::onCreate() {
  if (std::string p = problem(); !p.empty())
    throw std::runtime_error("timeline of " + object().path() + ": " + p);
}

void TimelinePlayer::onBecameLive() {
  if (playOnAwake && !playing_) play();
}

void TimelinePlayer::play() {
  time_ = 0;
  playing_ = true;
  finished_ = false;
  apply();
}

void TimelinePlayer::stop() {
  playing_ = false;
  finished_ = false;
}

void TimelinePlayer::onLateWork() {
  if (!playing_) {
    if (finished_ && holdAtEnd) apply();
    return;
  }
  time_ += engine().time().frameDelta();
  if (time_ >= duration()) {
    // Clamped so that the last sample, and each one while holding, falls exactly on the end.
    time_ = duration();
    playing_ = false;
    finished_ = true;
  }
  apply();
}

void TimelinePlayer::apply() {
  SceneObject* o = target ? target.get() : &object();
  const Pose pose = sample(static_cast<float>(time_));
  if (pose.position) o->transform().setPosition(*pose.position);
  if (pose.rotation) o->transform().setRotation(*pose.rotation);
}

}  // namespace stuntline
