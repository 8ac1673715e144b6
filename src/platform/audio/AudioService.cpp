/*
 * Caches clips by path and drives the sound device once a frame. latePhase() first passes real
 * time to the device, then hands a gain to each source that has joined, measured from the first
 * listener.
 */
#include "platform/audio/AudioService.hpp"

#include <glm/geometric.hpp>

#include "core/SceneObject.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/OpenAlAudioDevice.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"

namespace stuntline {

AudioService::AudioService(std::unique_ptr<AudioDevice> device, ContentFolders folders)
    : device_(std::move(device)), folders_(std::move(folders)) {}

std::unique_ptr<AudioDevice> AudioService::openDevice(bool headless, Log& log) {
  auto recording = [&log] {
    return std::make_unique<RecordingAudioDevice>([&log](const std::string& line) { log.write(line); });
  };
  if (headless) return recording();
  try {
    return std::make_unique<OpenAlAudioDevice>();
  } catch (const std::exception& e) {
    log.write(std::string("audio: ") + e.what() + "; sounds go to the log only");
    return recording();
  }
}

std::shared_ptr<const AudioClip> AudioService::clip(const std::string& relativePath) {
  auto& slot = clips_[relativePath];
  if (!slot) {
    try {
      auto c = std::make_shared<AudioClip>(readWav(folders_.find(relativePath)));
      // readWav() names the clip by its full path; the relative one replaces it before the clip is
      // shared as const.
      c->name = relativePath;
      slot = std::move(c);
    } catch (...) {
      // The lookup above has already added an empty entry, so a failed read removes it and a later
      // request tries the file again.
      clips_.erase(relativePath);
      throw;
    }
  }
  return slot;
}

void AudioService::latePhase(Engine& engine) {
  device_->advance(engine.time().unscaledDelta());
  const bool hasListener = !listeners_.empty();
  const Vec3 ears = hasListener ? listeners_.front()->transform().position() : Vec3(0);
  for (AudioSource* s : sources_) {
    if (silenced_) {
      s->applyAttenuation(0);
      continue;
    }
    // Without a listener there is no distance to measure, so spatial sources play at full gain
    // too.
    if (!s->spatial() || !hasListener) {
      s->applyAttenuation(1);
      continue;
    }
    // In logarithmic mode with a minimum distance of 1, a source 4 away gets 1 / 4 = 0.25.
    const float d = glm::length(s->transform().position() - ears);
    s->applyAttenuation(rolloffGain(s->rolloffMode(), d, s->minDistance(), s->maxDistance()));
  }
}

}  // namespace stuntline
