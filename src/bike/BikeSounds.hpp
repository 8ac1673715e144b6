// The sound effects the bike plays: the tyres landing, the crash, and the pitch of the
// engine's loop. The track's sound-effect player offers them as a service (the bike sits
// below the track and cannot include it); without a live player every call does nothing.
#pragma once

#include "core/Service.hpp"

namespace stuntline {

class BikeSounds : public Service {
 public:
  virtual void PlayTireLandSound() = 0;
  // The crash: the crack, the crowd and the hit, and the engine stops.
  virtual void GameOverSound() = 0;
  // The engine loop's pitch follows the bike's speed every frame.
  virtual void setEnginePitch(float pitch) = 0;
};

}  // namespace stuntline
