// The bike's view of the sound-effect player (see SoundMangerBikeSounds.hpp).
#include "track/SoundMangerBikeSounds.hpp"

#include "track/SoundManger.hpp"

namespace stuntline {

// Binds to the engine's slot for the player, not to a player: each call looks the handle up anew,
// so a player set later is found. The slot must outlive this object.
SoundMangerBikeSounds::SoundMangerBikeSounds(Engine& engine) : statics_(engine.state<SoundMangerStatics>()) {}

void SoundMangerBikeSounds::PlayTireLandSound() {
  if (SoundManger* sounds = statics_.instance.tryGet()) sounds->PlayTireLandSound();
}

void SoundMangerBikeSounds::GameOverSound() {
  if (SoundManger* sounds = statics_.instance.tryGet()) sounds->GameOverSound();
}

void SoundMangerBikeSounds::setEnginePitch(float pitch) {
  // Sets the pitch straight on the source.
  if (SoundManger* sounds = statics_.instance.tryGet())
    if (AudioSource* loop = sounds->engineSound.tryGet()) loop->setPitch(pitch);
}

}  // namespace stuntline
