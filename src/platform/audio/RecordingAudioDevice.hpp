// The sound device of headless runs: plays nothing, but writes every play and stop and each
// audible pitch change to the engine log ("audio: play Level/Sound/Coin sounds/coin.wav")
// and keeps them in order, so tests and drive scripts can check the game's sound cues.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.hpp"

namespace stuntline {

class RecordingAudioDevice : public AudioDevice {
 public:
  struct Event {
    enum class Kind { Play, Stop, Pitch };
    Kind kind;
    std::string voice;
    std::string clip;  // Play: the clip's name
    float pitch = 0;   // Pitch: the new value
  };
  using LogLine = std::function<void(const std::string&)>;

  explicit RecordingAudioDevice(LogLine log) : log_(std::move(log)) {}

  std::string_view name() const override { return "recording"; }
  VoiceId openVoice(std::string label) override;
  void closeVoice(VoiceId voice) override { voices_.erase(voice); }
  void play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) override;
  void stop(VoiceId voice) override;
  // Logged (and recorded) when the value is at least 0.1 away from the last one logged for
  // the voice: the engine pitch moves a little every frame.
  void setPitch(VoiceId voice, float pitch) override;
  void setGain(VoiceId, float) override {}
  void setLooping(VoiceId voice, bool loop) override;
  bool playing(VoiceId voice) const override;
  void advance(double seconds) override;

  const std::vector<Event>& events() const { return events_; }

 private:
  struct Voice {
    std::string label;
    float pitch = 1;
    float loggedPitch = 1;
    bool loop = false;
    bool playing = false;
    double remaining = 0;  // seconds of clip left at the current pitch
  };
  Voice* find(VoiceId voice);

  LogLine log_;
  std::map<VoiceId, Voice> voices_;
  std::vector<Event> events_;
  VoiceId next_ = 1;
};

}  // namespace stuntline
