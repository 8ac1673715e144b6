// The bike's view of the sound-effect player: the tyres landing, the crash and the engine
// loop's pitch, played by the engine's live SoundManger. With no player alive every call
// does nothing.
#pragma once

#include "bike/BikeSounds.hpp"
#include "core/Engine.hpp"

namespace stuntline {

struct SoundMangerStatics;

class SoundMangerBikeSounds : public BikeSounds {
 public:
  explicit SoundMangerBikeSounds(Engine& engine);
  void PlayTireLandSound() override;
  void GameOverSound() override;
  void setEnginePitch(float pitch) override;

 private:
  SoundMangerStatics& statics_;
};

}  // namespace stuntline
