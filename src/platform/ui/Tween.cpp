#include "platform/ui/Tween.hpp"

#include "core/Engine.hpp"

namespace stuntline {

void Tween::play(bool forward) {
  forward_ = forward;
  playing_ = true;
  elapsed_ = 0;
  startFrame_ = engine().time().frameCount();
  apply(forward ? from : to);
}

void Tween::onLateWork() {
  if (!playing_) return;
  const Time& time = engine().time();
  if (time.frameCount() == startFrame_) return;  // time runs from the frame after the call
  elapsed_ += ignoreTimeScale ? time.unscaledDelta() : time.frameDelta();
  const double t = elapsed_ - startDelay;
  if (t < 0) return;
  const Vec3& start = forward_ ? from : to;
  const Vec3& end = forward_ ? to : from;
  // A hair of slack so that frame times summing to the duration end it.
  if (duration <= 0 || t >= duration - 1e-6) {
    playing_ = false;
    apply(end);
    return;
  }
  float k = static_cast<float>(t / duration);
  if (smooth) k = k * k * (3 - 2 * k);
  apply(start + (end - start) * k);
}

void PositionTween::apply(const Vec3& v) { transform().setLocalPosition(v); }
void ScaleTween::apply(const Vec3& v) { transform().setLocalScale(v); }

}  // namespace stuntline
