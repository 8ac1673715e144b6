// The menu controller's pages as the lobby, the race and the ride tools see them (see
// MenuPages.hpp), from the live UIManager1.
#pragma once

#include "core/Engine.hpp"
#include "ui/MenuPages.hpp"

namespace stuntline {

class UIManager1;
struct MenuStatics;

class UIManager1MenuPages : public MenuPages {
 public:
  explicit UIManager1MenuPages(Engine& engine);
  Handle<SceneObject> playPage() const override;
  Handle<SceneObject> winPage() const override;
  Handle<SceneObject> lossPage() const override;
  Handle<TextLabel> messageLine() const override;
  void openMultiplayer() override;
  void closeMultiplayer() override;
  void backHome() override;
  std::optional<int> firstStarScore(int level) const override;
  int levelCount() const override;

 private:
  UIManager1* live() const;
  MenuStatics& statics_;
};

}  // namespace stuntline
