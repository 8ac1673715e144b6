// The audio service: owns the sound device, loads clips once from the content folders, and
// each frame moves spatial sources' gain with their distance to the live listener. With
// no sound device (or in headless runs) it records to the log instead. While silenced (a
// recorded ride run through unseen) every source plays on at no gain, so that what
// starts and stops is as ever and only nothing is heard.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Service.hpp"
#include "platform/audio/AudioDevice.hpp"
#include "platform/scene/ContentFolders.hpp"

namespace stuntline {

class AudioSource;
class AudioListener;

class AudioService : public Service {
 public:
  AudioService(std::unique_ptr<AudioDevice> device, ContentFolders folders);

  // OpenAL Soft unless `headless`; the recording device when headless or when no output
  // opens (said in one log line).
  static std::unique_ptr<AudioDevice> openDevice(bool headless, Log& log);

  AudioDevice& device() { return *device_; }
  // A clip by its path relative to content/ (found in the first content folder that has
  // it), read once. Throws AudioClipError.
  std::shared_ptr<const AudioClip> clip(const std::string& relativePath);

  void latePhase(Engine& engine) override;

  // Silenced from the next late phase on, until it is called again with false.
  void setSilenced(bool silenced) { silenced_ = silenced; }
  bool silenced() const { return silenced_; }

  // Sources and listeners say when they take part.
  void join(AudioSource& s) { sources_.push_back(&s); }
  void leave(AudioSource& s) { std::erase(sources_, &s); }
  void join(AudioListener& l) { listeners_.push_back(&l); }
  void leave(AudioListener& l) { std::erase(listeners_, &l); }

 private:
  std::unique_ptr<AudioDevice> device_;
  ContentFolders folders_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::vector<AudioSource*> sources_;      // live sources (non-owning; they leave before they go)
  std::vector<AudioListener*> listeners_;  // live listeners, the first one hears
  bool silenced_ = false;
};

}  // namespace stuntline
