// The track's view of UIManager1 (see UIManager1TrackMenu.hpp).
#include "ui/UIManager1TrackMenu.hpp"

#include "platform/ui/Slider.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

// Both references are taken once, but what they refer to is read at each call, so a change of
// controller or of current level is seen without rebuilding this object.
UIManager1TrackMenu::UIManager1TrackMenu(Engine& engine)
    : statics_(engine.state<MenuStatics>()), run_(LevelRun::of(engine)) {}

UIManager1* UIManager1TrackMenu::live() const { return statics_.instance.tryGet(); }

void UIManager1TrackMenu::OnGameComplete() {
  // Repeated finishes are passed on unfiltered: the controller itself banks a run only once.
  if (auto* m = live()) m->OnGameComplete();
}
void UIManager1TrackMenu::OnGameOver() {
  if (auto* m = live()) m->OnGameOver();
}
void UIManager1TrackMenu::OnReplay() {
  if (auto* m = live()) m->OnReplay();
}
void UIManager1TrackMenu::setNewBikePos(const Vec3& p) {
  // Writes through the reference newBikePos() returns; with no controller the point is dropped,
  // not kept for a later one.
  if (auto* m = live()) m->newBikePos() = p;
}
std::vector<Handle<Slider>> UIManager1TrackMenu::trackSliders() const {
  return live() ? live()->trackslider : std::vector<Handle<Slider>>{};
}
Handle<SceneObject> UIManager1TrackMenu::coinImage() const { return live() ? live()->coinImage : nullptr; }
Handle<TextLabel> UIManager1TrackMenu::coinCounter() const {
  return live() ? live()->collectedCoins : nullptr;
}
std::optional<int> UIManager1TrackMenu::coinsInLevel() const {
  const UIManager1* m = live();
  const int level = run_.currentLevel;
  // Level 3 reads coinsPerLevel[2]; a level outside the table gives nullopt, which callers can
  // tell from a level with 0 coins.
  if (!m || level < 1 || static_cast<std::size_t>(level) > m->coinsPerLevel.size()) return std::nullopt;
  return m->coinsPerLevel[static_cast<std::size_t>(level - 1)];
}

}  // namespace stuntline
