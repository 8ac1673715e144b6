// The game's sound-effect player: one audio source per effect, reached by the track
// triggers and the menus through SoundManger::instance, and by the bike, which sits below
// the track, through the BikeSounds service (SoundMangerBikeSounds.hpp). Every effect
// first reads the stored "SOUND" setting anew and does nothing at all (stops included)
// unless it is "ON".
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/audio/AudioSource.hpp"

namespace stuntline {

// True when the stored sound setting lets effects play: exactly "ON".
bool soundEffectsOn(const PreferenceStore& prefs);

class SoundManger : public Component {
 public:
  static constexpr std::string_view kTypeName = "SoundManger";

  Handle<AudioSource> engineSound, crackSound, crowdSound, hitSound, coinSound, starsSound, checkPointSound,
      tireLandSound;

  static void describe(FieldList<SoundManger>& f) {
    f.field("engineSound", &SoundManger::engineSound)
        .field("crackSound", &SoundManger::crackSound)
        .field("crowdSound", &SoundManger::crowdSound)
        .field("hitSound", &SoundManger::hitSound)
        .field("coinSound", &SoundManger::coinSound)
        .field("starsSound", &SoundManger::starsSound)
        .field("checkPointSound", &SoundManger::checkPointSound)
        .field("tireLandSound", &SoundManger::tireLandSound);
  }

  // The live player of this engine (set on its first frame); null before.
  static SoundManger* instance(const Engine& engine);

  void onFirstFrame() override;

  void EngineSound();
  void GameOverSound();
  void CoinSound();
  void StarSound();
  void PlayCheckPointSound();
  void PlayTireLandSound();

 private:
  bool on() const;
};

// Where an engine keeps its live SoundManger (engine.state<SoundMangerStatics>()).
struct SoundMangerStatics {
  Handle<SoundManger> instance;
};

}  // namespace stuntline
