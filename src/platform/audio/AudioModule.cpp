/*
 * Adds the audio service in headless runs too, leaving openDevice to choose what stands behind it,
 * and has .wav assets tested by checkWav, which throws on a bad one.
 */
#include "platform/audio/AudioModule.hpp"

#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/audio/AudioSource.hpp"

namespace stuntline {

void installAudio(Engine& engine, ComponentRegistry& registry, Content& content, bool headless) {
  registry.add<AudioSource>().add<AudioListener>();
  engine.addService(
      std::make_shared<AudioService>(AudioService::openDevice(headless, engine.log()), content.folders()));
  content.addAssetCheck(".wav", [](const std::filesystem::path& file) { checkWav(file); });
}

}  // namespace stuntline
