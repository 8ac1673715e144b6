// An audio source on a scene object: a clip with volume, pitch, looping and play-on-awake,
// and for spatial sources a rolloff mode with minimum and maximum distance. The game
// plays, stops and re-pitches it (the engine loop's pitch follows the rear wheel).
#pragma once

#include <memory>
#include <string>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/audio/AudioDevice.hpp"
#include "platform/audio/Rolloff.hpp"

namespace stuntline {

class AudioService;

class AudioSource : public Component {
 public:
  static constexpr std::string_view kTypeName = "AudioSource";
  static void describe(FieldList<AudioSource>& f) {
    f.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .field("playOnAwake", &AudioSource::playOnAwake_)
        .field("spatial", &AudioSource::spatial_)
        .field("rolloffMode", &AudioSource::rolloffText_)
        .field("minDistance", &AudioSource::minDistance_)
        .field("maxDistance", &AudioSource::maxDistance_);
  }

  // Starts the clip from its beginning (also when already playing). Without a clip it
  // does nothing.
  void play();
  void stop();
  bool isPlaying() const;

  const AssetPath& clip() const { return clip_; }
  // A clip under content/ (the game assigns clips to sources it creates at run time).
  void setClip(AssetPath clip);
  float volume() const { return volume_; }
  void setVolume(float v);
  float pitch() const { return pitch_; }
  void setPitch(float p);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool v) { playOnAwake_ = v; }
  bool spatial() const { return spatial_; }
  void setSpatial(bool v) { spatial_ = v; }
  RolloffMode rolloffMode() const { return rolloff_; }
  void setRolloffMode(RolloffMode m) { rolloff_ = m; }
  float minDistance() const { return minDistance_; }
  float maxDistance() const { return maxDistance_; }
  void setDistances(float minDistance, float maxDistance) {
    minDistance_ = minDistance;
    maxDistance_ = maxDistance;
  }

  // Called by the audio service each frame with the gain for the listener's distance.
  void applyAttenuation(float attenuation);

  void onCreate() override;
  void onBecameLive() override;
  void onBecameDormant() override;
  void onDestroying() override;

 private:
  bool ready();

  AssetPath clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = true;
  bool spatial_ = false;
  std::string rolloffText_ = "logarithmic";
  RolloffMode rolloff_ = RolloffMode::Logarithmic;
  float minDistance_ = 1;
  float maxDistance_ = 500;

  AudioService* service_ = nullptr;
  VoiceId voice_ = 0;
  std::shared_ptr<const AudioClip> loaded_;
  float attenuation_ = 1;
};

}  // namespace stuntline
