/*
 * Keeps a table of voices by id and answers calls on them with bookkeeping in place of sound. An
 * id that is not in the table is ignored, so late calls on a closed voice do no harm. Clip time
 * passes only through advance, so a one-shot voice counts as playing until the caller has advanced
 * far enough or stops it.
 */
#include "platform/audio/RecordingAudioDevice.hpp"

#include <cmath>
#include <cstdio>

namespace stuntline {

namespace {
std::string twoDecimals(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}
}  // namespace

RecordingAudioDevice::Voice* RecordingAudioDevice::find(VoiceId voice) {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

VoiceId RecordingAudioDevice::openVoice(std::string label) {
  const VoiceId id = next_++;
  voices_[id].label = std::move(label);
  return id;
}

void RecordingAudioDevice::play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) {
  Voice* v = find(voice);
  if (!v || !clip) return;
  v->playing = true;
  v->loop = loop;
  v->remaining = clip->seconds();
  events_.push_back({Event::Kind::Play, v->label, clip->name, v->pitch});
  log_("audio: play " + v->label + " " + clip->name);
}

void RecordingAudioDevice::stop(VoiceId voice) {
  Voice* v = find(voice);
  if (!v) return;
  v->playing = false;
  events_.push_back({Event::Kind::Stop, v->label, {}, v->pitch});
  log_("audio: stop " + v->label);
}

void RecordingAudioDevice::setPitch(VoiceId voice, float pitch) {
  Voice* v = find(voice);
  if (!v) return;
  v->pitch = pitch;
  // The engine pitch follows the throttle a little every frame; a line for each of those
  // steps would bury every other line of the log. A line marks a change one can hear.
  constexpr float kAudible = 0.1f;
  // The comparison is with the last logged pitch, not the previous one, so slow drift adds up:
  // from 1.0 in steps of 0.04, the third step (1.12) is logged.
  if (std::fabs(pitch - v->loggedPitch) < kAudible) return;
  v->loggedPitch = pitch;
  events_.push_back({Event::Kind::Pitch, v->label, {}, pitch});
  log_("audio: pitch " + v->label + " " + twoDecimals(pitch));
}

void RecordingAudioDevice::setLooping(VoiceId voice, bool loop) {
  if (Voice* v = find(voice)) v->loop = loop;
}

bool RecordingAudioDevice::playing(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && it->second.playing;
}

void RecordingAudioDevice::advance(double seconds) {
  for (auto& [id, v] : voices_) {
    if (!v.playing || v.loop) continue;
    // Pitch sets how fast the clip is used up: at pitch 2 a 3-second clip ends after 1.5 seconds.
    v.remaining -= seconds * std::fabs(v.pitch);
    if (v.remaining <= 0) v.playing = false;
  }
}

}  // namespace stuntline
