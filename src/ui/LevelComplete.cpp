/*
 * Keeps one slot per engine for the live win page: creation fills it, destruction empties it, and
 * the lookup gives null while the slot is missing or empty.
 */
#include "ui/LevelComplete.hpp"

#include "platform/ui/TextLabel.hpp"

namespace stuntline {

void LevelComplete::describe(FieldList<LevelComplete>& f) {
  f.field("stars", &LevelComplete::stars)
      .field("score", &LevelComplete::score)
      .field("bonuses", &LevelComplete::bonuses)
      .field("bonusLines", &LevelComplete::bonusLines);
}

LevelComplete* LevelComplete::instance(const Engine& engine) {
  const auto* statics = engine.findState<LevelCompleteStatics>();
  return statics ? statics->instance.tryGet() : nullptr;
}

void LevelComplete::onCreate() {
  engine().state<LevelCompleteStatics>().instance = handleAs<LevelComplete>();
}

void LevelComplete::onDestroying() {
  auto& statics = engine().state<LevelCompleteStatics>();
  // A newer page may already have taken the slot; its entry must stay.
  if (statics.instance.refersTo(this)) statics.instance.reset();
}

}  // namespace stuntline
