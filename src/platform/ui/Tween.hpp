// Position and scale tweens: move an object's local position (or scale) from `from` to
// `to` over `duration` seconds after `startDelay` seconds. PlayForward puts the object at
// `from` and runs to `to`; PlayReverse puts it at `to` and runs back to `from`. Playing
// again while running starts over from that direction's start, delay included. The last
// frame lands exactly on the end state. Interface tweens keep running while the game is
// paused unless `ignoreTimeScale` is false.
#pragma once

#include <cstdint>

#include "core/Component.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class Tween : public Component {
 public:
  template <class C>
  static void describeTween(FieldList<C>& f) {
    f.field("from", &Tween::from)
        .field("to", &Tween::to)
        .field("duration", &Tween::duration)
        .field("startDelay", &Tween::startDelay)
        .field("ignoreTimeScale", &Tween::ignoreTimeScale)
        .field("smooth", &Tween::smooth)
        .handler("PlayForward", &Tween::PlayForward)
        .handler("PlayReverse", &Tween::PlayReverse);
  }
  Vec3 from{0, 0, 0};
  Vec3 to{0, 0, 0};
  float duration = 0.5f;
  float startDelay = 0;
  bool ignoreTimeScale = true;
  bool smooth = true;  // ease in and out; false for a constant speed

  void PlayForward() { play(true); }
  void PlayReverse() { play(false); }
  bool isPlaying() const { return playing_; }
  bool forward() const { return forward_; }

  void onLateWork() override;

 protected:
  virtual void apply(const Vec3& v) = 0;

 private:
  void play(bool forward);
  bool playing_ = false;
  bool forward_ = true;
  double elapsed_ = 0;
  std::uint64_t startFrame_ = 0;
};

class PositionTween : public Tween {
 public:
  static constexpr std::string_view kTypeName = "PositionTween";
  static void describe(FieldList<PositionTween>& f) { describeTween(f); }

 protected:
  void apply(const Vec3& v) override;
};

class ScaleTween : public Tween {
 public:
  static constexpr std::string_view kTypeName = "ScaleTween";
  static void describe(FieldList<ScaleTween>& f) { describeTween(f); }
  ScaleTween() { to = {1, 1, 1}; }

 protected:
  void apply(const Vec3& v) override;
};

}  // namespace stuntline
