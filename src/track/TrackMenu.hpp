// What the track's components read from and call on the menu controller: the end of a
// run (completion, loss, replay), the repositioning point, the progress bars, the coin
// icon and counter, and the coins the current level holds. The menu controller offers it
// as a service; without a live controller every call does nothing and every reading is
// empty.
#pragma once

#include <optional>
#include <vector>

#include "core/Handle.hpp"
#include "core/Math.hpp"
#include "core/Service.hpp"

namespace stuntline {

class SceneObject;
class Slider;
class TextLabel;

class TrackMenu : public Service {
 public:
  virtual void OnGameComplete() = 0;
  virtual void OnGameOver() = 0;
  virtual void OnReplay() = 0;
  virtual void setNewBikePos(const Vec3& p) = 0;
  // The heads-up progress bars; element 0 is the player's.
  virtual std::vector<Handle<Slider>> trackSliders() const = 0;
  // The heads-up coin icon (its position is a screen point) and the coin counter label.
  virtual Handle<SceneObject> coinImage() const = 0;
  virtual Handle<TextLabel> coinCounter() const = 0;
  // The coins the current level holds; none when the level has no entry.
  virtual std::optional<int> coinsInLevel() const = 0;
};

}  // namespace stuntline
