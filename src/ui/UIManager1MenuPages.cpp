// The menu controller's pages seen from outside it (see UIManager1MenuPages.hpp).
#include "ui/UIManager1MenuPages.hpp"

#include "platform/ui/TextLabel.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {

// Holds a reference to the engine's MenuStatics rather than a pointer to the controller, so each
// call finds the current one through live(). With none alive, the getters give null, nullopt or 0
// and the actions do nothing.
UIManager1MenuPages::UIManager1MenuPages(Engine& engine) : statics_(engine.state<MenuStatics>()) {}

UIManager1* UIManager1MenuPages::live() const { return statics_.instance.tryGet(); }

Handle<SceneObject> UIManager1MenuPages::playPage() const {
  return live() ? live()->inGamePlayPanel : nullptr;
}
Handle<SceneObject> UIManager1MenuPages::winPage() const {
  return live() ? live()->levelCompletePanel : nullptr;
}
Handle<SceneObject> UIManager1MenuPages::lossPage() const { return live() ? live()->gameOverPanel : nullptr; }
Handle<TextLabel> UIManager1MenuPages::messageLine() const { return live() ? live()->messages : nullptr; }
void UIManager1MenuPages::openMultiplayer() {
  if (auto* m = live()) m->multiPlayer();
}
void UIManager1MenuPages::closeMultiplayer() {
  // The panel handle is tested apart from the controller, which can be alive with this one unset.
  if (auto* m = live(); m && m->Multiplayer) m->Multiplayer->setActive(false);
}
void UIManager1MenuPages::backHome() {
  if (auto* m = live()) m->OnBack();
}
std::optional<int> UIManager1MenuPages::firstStarScore(int level) const {
  const UIManager1* m = live();
  // Level 1 reads minScore[0]. Level 0 would pass the size test and index one before the start, so
  // it is refused first.
  if (!m || level < 1 || static_cast<std::size_t>(level) > m->minScore.size()) return std::nullopt;
  return m->minScore[static_cast<std::size_t>(level - 1)];
}
// Counts Levels, not minScore, so a level within this count can still have no star score.
int UIManager1MenuPages::levelCount() const { return live() ? static_cast<int>(live()->Levels.size()) : 0; }

}  // namespace stuntline
