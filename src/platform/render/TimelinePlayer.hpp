// Plays a camera cut-scene: a pose track for its object (or `target`), in world space,
// run on game time from the start when played. At the end it holds the last pose (while
// `holdAtEnd`), and a smooth-follow on the same object waits while it is in control.
#pragma once

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "core/SceneObject.hpp"
#include "platform/render/Keyframes.hpp"

namespace stuntline {

// It is its own pose track (times, positions, rotations), filled from content.
class TimelinePlayer : public Component, public Keyframes {
 public:
  static constexpr std::string_view kTypeName = "TimelinePlayer";
  static void describe(FieldList<TimelinePlayer>& f) { describePlayer(f); }
  // The player's fields, for a type of the game's own built on it.
  template <class C>
  static void describePlayer(FieldList<C>& f) {
    f.field("target", &TimelinePlayer::target)
        .field("times", &TimelinePlayer::times)
        .field("positions", &TimelinePlayer::positions)
        .field("rotations", &TimelinePlayer::rotations)
        .field("playOnAwake", &TimelinePlayer::playOnAwake)
        .field("holdAtEnd", &TimelinePlayer::holdAtEnd);
  }

  Handle<SceneObject> target;  // empty: this object
  bool playOnAwake = false;
  bool holdAtEnd = true;

  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }
  // Playing, or holding the last pose.
  bool controlsObject() const { return playing_ || (finished_ && holdAtEnd); }

  void onCreate() override;
  void onBecameLive() override;
  void onLateWork() override;

 private:
  void apply();
  double time_ = 0;
  bool playing_ = false;
  bool finished_ = false;
};

}  // namespace stuntline
