// The track's view of the menu controller: the end of a run, the repositioning point, the
// progress bars, the coin icon and counter, and the current level's coins, from the live
// UIManager1. With no controller alive every call does nothing.
#pragma once

#include "core/Engine.hpp"
#include "track/TrackMenu.hpp"

namespace stuntline {

class LevelRun;
class UIManager1;
struct MenuStatics;

class UIManager1TrackMenu : public TrackMenu {
 public:
  explicit UIManager1TrackMenu(Engine& engine);
  void OnGameComplete() override;
  void OnGameOver() override;
  void OnReplay() override;
  void setNewBikePos(const Vec3& p) override;
  std::vector<Handle<Slider>> trackSliders() const override;
  Handle<SceneObject> coinImage() const override;
  Handle<TextLabel> coinCounter() const override;
  std::optional<int> coinsInLevel() const override;

 private:
  UIManager1* live() const;
  MenuStatics& statics_;
  LevelRun& run_;
};

}  // namespace stuntline
