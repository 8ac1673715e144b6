// The world records in the level grid (see GridRecords.hpp).
#include "ui/GridRecords.hpp"

#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Widget.hpp"
#include "ui/LevelEditor.hpp"
#include "ui/WorldRecords.hpp"

namespace stuntline {
namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

void GridRecords::onTick() {
  const SceneObject* grid = view.tryGet();
  const auto viewport = grid ? grid->getComponent<Widget>() : Handle<Widget>{};
  if (!viewport || !grid->activeInHierarchy()) return;
  const ScreenRect page = viewport->screenRect();
  WorldRecords* records = engine().service<WorldRecords>();
  std::vector<std::string> shown;
  for (const auto& level : levels) {
    const SceneObject* button = level.tryGet();
    if (!button || !button->activeInHierarchy()) continue;
    const auto cell = button->getComponent<Widget>();
    const auto editor = button->getComponent<LevelEditor>();
    TextLabel* line = editor ? editor->worldRank.tryGet() : nullptr;
    // A cell off the page keeps its line until it comes into view, and is filled then.
    if (!cell || !line || !overlap(cell->screenRect(), page)) continue;
    shown.push_back(button->name());
    line->text = records ? records->gridLine(button->name()) : std::string();
  }
  if (records && !shown.empty()) records->askGridStandings(shown);
}

}  // namespace stuntline
