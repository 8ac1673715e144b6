// Animation of scene objects by pose tracks:
//   AnimationClip    a named pose track in the object's local space, once or looping;
//   LegacyAnimation  plays one clip of its object, by name or the default one;
//   Animator         picks the clip to play from bool parameters (the first parameter
//                    that is true in `parameters` plays the clip at the same index of
//                    `clips`, none true plays `defaultClip`), and carries IK goals that
//                    pin the rider's hands and feet after the IK pass.
// All of them run in late work on game time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "core/SceneObject.hpp"
#include "platform/render/Keyframes.hpp"

namespace stuntline {

// It is its own pose track (times, positions, rotations, scales), filled from content.
class AnimationClip : public Component, public Keyframes {
 public:
  static constexpr std::string_view kTypeName = "AnimationClip";
  static void describe(FieldList<AnimationClip>& f) {
    f.field("name", &AnimationClip::name)
        .field("times", &AnimationClip::times)
        .field("positions", &AnimationClip::positions)
        .field("rotations", &AnimationClip::rotations)
        .field("scales", &AnimationClip::scales)
        .field("loop", &AnimationClip::loop);
  }
  std::string name;
  bool loop = false;

  void onCreate() override;
  // Sets the local pose of `o` at `t` seconds (wrapped when looping, held at the end otherwise).
  void applyTo(SceneObject& o, double t) const;
};

// Plays clips on their own object: the clip set, the time, and whether it still runs.
class ClipPlayback {
 public:
  void start(const AnimationClip* clip) {
    clip_ = clip;
    time_ = 0;
  }
  void clear() { clip_ = nullptr; }
  // Moves on by `seconds` and poses `o`.
  void advance(SceneObject& o, double seconds);
  bool running() const;
  const AnimationClip* clip() const { return clip_; }
  double time() const { return time_; }

 private:
  const AnimationClip* clip_ = nullptr;
  double time_ = 0;
};

class LegacyAnimation : public Component {
 public:
  static constexpr std::string_view kTypeName = "LegacyAnimation";
  static void describe(FieldList<LegacyAnimation>& f) {
    f.field("clip", &LegacyAnimation::clip).field("playAutomatically", &LegacyAnimation::playAutomatically);
  }
  std::string clip;  // the default clip: an AnimationClip of this object, by name
  bool playAutomatically = false;

  // Plays the default clip from its start.
  void play();
  // Plays the named clip from its start; false (and a log line) when the object has none.
  bool play(const std::string& name);
  void stop() { playback_.clear(); }
  bool isPlaying() const { return playback_.running(); }
  std::string currentClip() const { return playback_.clip() ? playback_.clip()->name : std::string{}; }

  void onCreate() override;
  void onBecameLive() override;
  void onLateWork() override;

 private:
  ClipPlayback playback_;
};

class Animator : public Component {
 public:
  static constexpr std::string_view kTypeName = "Animator";
  static void describe(FieldList<Animator>& f) {
    f.field("parameters", &Animator::parameters)
        .field("clips", &Animator::clips)
        .field("defaultClip", &Animator::defaultClip)
        .field("leftFoot", &Animator::leftFoot)
        .field("rightFoot", &Animator::rightFoot)
        .field("leftHand", &Animator::leftHand)
        .field("rightHand", &Animator::rightHand);
  }
  enum class IkGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

  std::vector<std::string> parameters;  // bool parameters, all false at the start
  std::vector<std::string> clips;       // clip played while the same-index parameter is true
  std::string defaultClip;              // played while none is true (may be empty)
  // The limb ends IK goals move (bones of the rider's rig); may be empty.
  Handle<SceneObject> leftFoot, rightFoot, leftHand, rightHand;

  // Unknown parameter names are logged and ignored.
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  std::string currentClip() const { return playback_.clip() ? playback_.clip()->name : std::string{}; }

  void setIkPositionWeight(IkGoal goal, float weight);
  void setIkPosition(IkGoal goal, const Vec3& worldPosition);
  float ikPositionWeight(IkGoal goal) const { return goals_[static_cast<int>(goal)].weight; }
  // Moves each limb with a weighted goal that far towards it (the render service calls
  // this after the IK pass).
  void applyIk();

  void onCreate() override;
  void onBecameLive() override;
  void onBecameDormant() override;
  void onLateWork() override;

 private:
  struct Goal {
    Vec3 position{0};
    float weight = 0;
  };
  std::string selectedClip() const;
  std::array<Goal, 4> goals_;
  std::vector<bool> values_;
  std::string playingName_;
  bool started_ = false;
  ClipPlayback playback_;
};

}  // namespace stuntline
