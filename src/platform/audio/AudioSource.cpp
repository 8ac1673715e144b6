/*
 * Drives one device voice from the component's fields and life cycle. onCreate opens the voice and
 * sends its starting settings, going live joins the service and may start playback, going dormant
 * stops it, and destruction closes the voice. The clip is loaded at the first play. Without an
 * audio service the setters still store their values and playback calls do nothing.
 */
#include "platform/audio/AudioSource.hpp"

#include <stdexcept>

#include "core/Engine.hpp"
#include "core/SceneObject.hpp"
#include "platform/audio/AudioService.hpp"

namespace stuntline {

bool AudioSource::ready() {
  if (!service_ || !voice_) return false;
  if (!loaded_ && !clip_.empty()) loaded_ = service_->clip(clip_.path);
  return loaded_ != nullptr;
}

void AudioSource::onCreate() {
  if (!parseRolloffMode(rolloffText_, rolloff_))
    throw std::runtime_error("rolloffMode '" + rolloffText_ + "' is not logarithmic or linear");
  service_ = engine().service<AudioService>();
  if (!service_) return;
  voice_ = service_->device().openVoice(object().path());
  service_->device().setPitch(voice_, pitch_);
  service_->device().setGain(voice_, volume_);
  service_->device().setLooping(voice_, loop_);
}

void AudioSource::onBecameLive() {
  if (service_) service_->join(*this);
  if (playOnAwake_ && !clip_.empty()) play();
}

void AudioSource::onBecameDormant() {
  if (service_) service_->leave(*this);
  if (isPlaying()) service_->device().stop(voice_);
}

void AudioSource::onDestroying() {
  if (!service_ || !voice_) return;
  // Leaving a second time is harmless, and it ensures the service keeps no pointer to a destroyed
  // source.
  service_->leave(*this);
  service_->device().closeVoice(voice_);
  // Zero means no voice, so later calls skip the device.
  voice_ = 0;
}

void AudioSource::play() {
  if (!ready()) return;
  service_->device().play(voice_, loaded_, loop_);
}

void AudioSource::stop() {
  if (service_ && voice_) service_->device().stop(voice_);
}

bool AudioSource::isPlaying() const { return service_ && voice_ && service_->device().playing(voice_); }

void AudioSource::setClip(AssetPath clip) {
  if (clip.path == clip_.path) return;
  clip_ = std::move(clip);
  // Makes ready() load the new clip at the next play(); a voice already playing is not touched.
  loaded_.reset();
}

void AudioSource::setVolume(float v) {
  volume_ = v;
  if (service_ && voice_) service_->device().setGain(voice_, volume_ * attenuation_);
}

void AudioSource::setPitch(float p) {
  pitch_ = p;
  if (service_ && voice_) service_->device().setPitch(voice_, p);
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (service_ && voice_) service_->device().setLooping(voice_, loop);
}

void AudioSource::applyAttenuation(float attenuation) {
  // This runs every frame, so an unchanged factor is not sent to the device again.
  if (attenuation == attenuation_) return;
  attenuation_ = attenuation;
  if (service_ && voice_) service_->device().setGain(voice_, volume_ * attenuation_);
}

}  // namespace stuntline
