// What the audio service needs from a sound device: voices (one per audio source) that
// play a clip, stop, and take a pitch and a gain. OpenAL Soft plays them for real; the
// recording device logs them for headless runs and tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.hpp"

namespace stuntline {

using VoiceId = std::uint32_t;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::string_view name() const = 0;
  // `label` names the voice in log lines (the audio source's object path).
  virtual VoiceId openVoice(std::string label) = 0;
  virtual void closeVoice(VoiceId voice) = 0;
  // Starts the clip from its beginning, also when the voice is already playing.
  virtual void play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void setPitch(VoiceId voice, float pitch) = 0;
  // Volume times distance attenuation, 0..1.
  virtual void setGain(VoiceId voice, float gain) = 0;
  virtual void setLooping(VoiceId voice, bool loop) = 0;
  virtual bool playing(VoiceId voice) const = 0;
  // Real seconds since the last call (the recording device keeps its own clock with it).
  virtual void advance(double /*seconds*/) {}
};

}  // namespace stuntline
