/*
 * Poses scene objects from named clips found among their components. ClipPlayback keeps a clip and
 * a time, and its advance() moves the time and applies the sampled pose; both players drive it
 * from onLateWork(). LegacyAnimation plays a clip by name, while Animator picks one from its bool
 * parameters and restarts when the choice changes. Clip names are checked in onCreate(), so a
 * misspelt one fails there and not during play.
 */
#include "platform/render/Animation.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/Engine.hpp"
#include "platform/render/RenderService.hpp"

namespace stuntline {

namespace {
const AnimationClip* findClip(const SceneObject& o, const std::string& name) {
  // If two clips share a name, the first one wins.
  for (const auto& c : o.getComponents<AnimationClip>())
    if (c->name == name) return c.get();
  return nullptr;
}
}  // namespace

// --- AnimationClip ----------------------------------------------------------------------

void AnimationClip::onCreate() {
  if (std::string p = problem(); !p.empty())
    throw std::runtime_error("clip '" + name + "' of " + object().path() + ": " + p);
}

void AnimationClip::applyTo(SceneObject& o, double t) const {
  const double d = duration();
  // With a duration of 2, time 5 samples at 1. The check on d matters because fmod by zero gives
  // NaN.
  if (loop && d > 0) t = std::fmod(t, d);
  const Pose pose = sample(static_cast<float>(t));
  Transform& tr = o.transform();
  // Parts the clip has no value for keep what the transform already holds.
  if (pose.position) tr.setLocalPosition(*pose.position);
  if (pose.rotation) tr.setLocalRotation(*pose.rotation);
  if (pose.scale) tr.setLocalScale(*pose.scale);
}

void ClipPlayback::advance(SceneObject& o, double seconds) {
  if (!clip_) return;
  if (running()) time_ += seconds;
  // A clip that does not loop stops at its end, and its last pose is applied again on later calls.
  if (!clip_->loop && time_ > clip_->duration()) time_ = clip_->duration();
  clip_->applyTo(o, time_);
}

bool ClipPlayback::running() const { return clip_ && (clip_->loop || time_ < clip_->duration()); }

// --- LegacyAnimation --------------------------------------------------------------------

void LegacyAnimation::onCreate() {
  if (!clip.empty() && !findClip(object(), clip))
    throw std::runtime_error("no AnimationClip '" + clip + "' on " + object().path());
}

void LegacyAnimation::onBecameLive() {
  // A clip that is already set is not restarted when the object becomes live again.
  if (playAutomatically && !clip.empty() && !playback_.clip()) play();
}

void LegacyAnimation::play() {
  if (!clip.empty()) play(clip);
}

bool LegacyAnimation::play(const std::string& name) {
  const AnimationClip* c = findClip(object(), name);
  if (!c) {
    engine().log().write("LegacyAnimation: no clip '" + name + "' on " + object().path());
    return false;
  }
  playback_.start(c);
  // Advancing by 0 shows the pose right away without moving the time.
  playback_.advance(object(), 0);
  return true;
}

void LegacyAnimation::onLateWork() { playback_.advance(object(), engine().time().frameDelta()); }

// --- Animator ---------------------------------------------------------------------------

void Animator::onCreate() {
  // Parameter i selects clip i, so the two lists must be equally long.
  if (clips.size() != parameters.size())
    throw std::runtime_error("Animator of " + object().path() + ": " + std::to_string(parameters.size()) +
                             " parameters but " + std::to_string(clips.size()) + " clips");
  for (const auto& name : clips)
    if (!findClip(object(), name))
      throw std::runtime_error("no AnimationClip '" + name + "' on " + object().path());
  if (!defaultClip.empty() && !findClip(object(), defaultClip))
    throw std::runtime_error("no AnimationClip '" + defaultClip + "' on " + object().path());
  values_.assign(parameters.size(), false);
}

void Animator::onBecameLive() {
  if (auto* r = engine().service<RenderService>()) r->join(*this);
}
void Animator::onBecameDormant() {
  if (auto* r = engine().service<RenderService>()) r->leave(*this);
}

void Animator::setBool(const std::string& name, bool value) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i] != name) continue;
    // Covers a call made before the values were sized; all parameters then start as false.
    if (values_.size() != parameters.size()) values_.assign(parameters.size(), false);
    values_[i] = value;
    return;
  }
  engine().log().write("Animator: no parameter '" + name + "' on " + object().path());
}

bool Animator::getBool(const std::string& name) const {
  for (std::size_t i = 0; i < parameters.size() && i < values_.size(); ++i)
    if (parameters[i] == name) return values_[i];
  return false;
}

std::string Animator::selectedClip() const {
  // The lowest index wins: with parameters 1 and 2 both true, clip 1 plays.
  for (std::size_t i = 0; i < values_.size() && i < clips.size(); ++i)
    if (values_[i]) return clips[i];
  return defaultClip;
}

void Animator::onLateWork() {
  const std::string wanted = selectedClip();
  // started_ makes the first call go through here even when the selected name is empty and equals
  // the initial playingName_.
  if (!started_ || wanted != playingName_) {
    started_ = true;
    playingName_ = wanted;
    if (const AnimationClip* c = wanted.empty() ? nullptr : findClip(object(), wanted))
      playback_.start(c);
    else
      playback_.clear();
    // A newly chosen clip shows its pose this frame; frame time counts from the next call.
    playback_.advance(object(), 0);
    return;
  }
  playback_.advance(object(), engine().time().frameDelta());
}

void Animator::setIkPositionWeight(IkGoal goal, float weight) {
  goals_[static_cast<int>(goal)].weight = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::setIkPosition(IkGoal goal, const Vec3& worldPosition) {
  goals_[static_cast<int>(goal)].position = worldPosition;
}

void Animator::applyIk() {
  // Limb i follows goals_[i], which the setters index by the numeric value of IkGoal, so this
  // order must match the enum.
  const Handle<SceneObject>* limbs[] = {&leftFoot, &rightFoot, &leftHand, &rightHand};
  for (int i = 0; i < 4; ++i) {
    SceneObject* limb = limbs[i]->tryGet();
    if (!limb || goals_[i].weight <= 0) continue;
    const Vec3 now = limb->transform().position();
    // Weight 0.25 moves a limb from 0 a quarter of the way to 10, to 2.5; weight 1 puts it on the
    // goal.
    limb->transform().setPosition(glm::mix(now, goals_[i].position, goals_[i].weight));
  }
}

}  // namespace stuntline
