// Sound effects gated by the stored "SOUND" setting (see SoundManger.hpp).
#include "track/SoundManger.hpp"

#include "storage/PreferenceKeys.hpp"

namespace stuntline {
namespace {

// An empty or dead handle is skipped, so an effect with no source assigned stays silent.
void play(const Handle<AudioSource>& s) {
  if (auto* src = s.tryGet()) src->play();
}
void stop(const Handle<AudioSource>& s) {
  if (auto* src = s.tryGet()) src->stop();
}

}  // namespace

// The comparison is exact: "on" in lower case or an empty string counts as off.
bool soundEffectsOn(const PreferenceStore& prefs) { return prefs.getString(prefkeys::Sound) == "ON"; }

SoundManger* SoundManger::instance(const Engine& engine) {
  const auto* statics = engine.findState<SoundMangerStatics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

// Registration waits for the first frame, so callers that run earlier get null from instance and
// must test for it.
void SoundManger::onFirstFrame() { engine().state<SoundMangerStatics>().instance = handleAs<SoundManger>(); }

bool SoundManger::on() const { return soundEffectsOn(engine().preferences()); }

void SoundManger::EngineSound() {
  if (on()) play(engineSound);
}

// The setting is tested once up front, so the crash sounds and the stopping of the engine go
// together or not at all.
void SoundManger::GameOverSound() {
  if (!on()) return;
  play(crackSound);
  play(crowdSound);
  play(hitSound);
  stop(engineSound);
}

void SoundManger::CoinSound() {
  if (on()) play(coinSound);
}

void SoundManger::StarSound() {
  if (!on()) return;
  play(starsSound);
  stop(engineSound);
}

void SoundManger::PlayCheckPointSound() {
  if (on()) play(checkPointSound);
}

void SoundManger::PlayTireLandSound() {
  if (on()) play(tireLandSound);
}

}  // namespace stuntline
