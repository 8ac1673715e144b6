// The win page's component: the three stars in order (each star's first child is its lit
// image, which carries a scale tween), the label the score counts up on and the lines
// that list the win's bonus coins. The menu
// controller's count-up reaches it through LevelComplete::instance.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class TextLabel;

class LevelComplete : public Component {
 public:
  static constexpr std::string_view kTypeName = "LevelComplete";

  std::vector<Handle<SceneObject>> stars = std::vector<Handle<SceneObject>>(3);
  Handle<TextLabel> score;
  // The bonus coins of the win, a line each, under `bonuses` (hidden when there are none).
  Handle<SceneObject> bonuses;
  std::vector<Handle<TextLabel>> bonusLines;

  static void describe(FieldList<LevelComplete>& f);

  // The live win page of this engine (set on its creation, which is when the page first
  // shows); null when there is none.
  static LevelComplete* instance(const Engine& engine);

  void onCreate() override;
  void onDestroying() override;
};

// Where an engine keeps its live LevelComplete (engine.state<LevelCompleteStatics>()).
struct LevelCompleteStatics {
  Handle<LevelComplete> instance;
};

}  // namespace stuntline
