// What both coin pickups (single-player and race) share: the point a collected coin flies
// to, one step of its flight, the coin counter's text, and the check that a touched coin
// is still to be counted.
#pragma once

#include <optional>

#include "core/Contact.hpp"
#include "core/Engine.hpp"
#include "core/Math.hpp"
#include "core/Sequence.hpp"

namespace stuntline {
class Collider;
}

namespace stuntline::coins {

// The heads-up coin icon's x, the top edge of the screen and the depth in front of the
// camera at which coins arrive: a screen point with a depth.
Vec3 iconTarget(Engine& engine);
// A collected coin's flight to the icon: each frame it covers the share p of its remaining
// way (and of the way to a tenth of its size), p growing by the frame time x rate, until
// p reaches 1; then the coin is gone.
Sequence flight(Engine& engine, float rate, Handle<SceneObject> coin, Vec3 iconTarget);
// A coin counted: `owner` flies it to the icon (its sequence "CoinAnimation", made by
// `animation`), its pickup stops colliding, the run's score and coins rise, the coin
// sound plays and the counter shows the new count.
void collect(Component& owner, Sequence animation, Collider& pickup, int score);
// The counter's text: the run's coins over the level's (a race track's own count while a
// race sets one in CoinCount).
void writeCounter(Engine& engine);
struct CoinCount {
  std::optional<int> onTrack;
};
// The touched coin's pickup collider while it is still on: several colliders of the bike
// may reach a coin in one step and all their contacts come after it, so a coin whose
// collider is off has been counted already. Turning it off is the caller's.
Collider* uncounted(SceneObject& coin, const Contact& contact);

}  // namespace stuntline::coins
