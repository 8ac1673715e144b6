// The real sound device: OpenAL Soft on the default output. Each voice is an OpenAL
// source; each clip is uploaded once into a buffer. Attenuation by distance is worked out
// by the audio service and arrives here as gain, so OpenAL's own distance model is off.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.hpp"

namespace stuntline {

class OpenAlAudioDevice : public AudioDevice {
 public:
  // Opens the default output; throws std::runtime_error when there is no usable device.
  OpenAlAudioDevice();
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  std::string_view name() const override { return "OpenAL Soft"; }
  VoiceId openVoice(std::string label) override;
  void closeVoice(VoiceId voice) override;
  void play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) override;
  void stop(VoiceId voice) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setGain(VoiceId voice, float gain) override;
  void setLooping(VoiceId voice, bool loop) override;
  bool playing(VoiceId voice) const override;

 private:
  struct Context;
  std::unique_ptr<Context> al_;
};

}  // namespace stuntline
