// What the lobby, the race and the ride tools reach of the menu controller's pages: the
// heads-up display (the riders' name tags stand on it) and its message line, the win page
// (a race writes the rider's place on it) and the loss page, the way between the home page and the
// multiplayer page, and the levels' star thresholds. The menu offers it as a service; with
// no controller alive every reading is empty and every call does nothing. The run itself
// (the level, the gate, the loading page) is asked of LevelRun, the progress bars of the
// TrackMenu.
#pragma once

#include <optional>

#include "core/Handle.hpp"
#include "core/Service.hpp"

namespace stuntline {

class SceneObject;
class TextLabel;

class MenuPages : public Service {
 public:
  virtual Handle<SceneObject> playPage() const = 0;
  virtual Handle<SceneObject> winPage() const = 0;
  virtual Handle<SceneObject> lossPage() const = 0;
  virtual Handle<TextLabel> messageLine() const = 0;
  // From the home page to the multiplayer page, as its button goes.
  virtual void openMultiplayer() = 0;
  // The multiplayer page closed (a race is about to load).
  virtual void closeMultiplayer() = 0;
  // Back to the home page, as the level grid's BACK goes.
  virtual void backHome() = 0;
  // The score that lights the first star of level `level` (1-based); none outside the list.
  virtual std::optional<int> firstStarScore(int level) const = 0;
  // The levels the level grid offers.
  virtual int levelCount() const = 0;
};

}  // namespace stuntline
