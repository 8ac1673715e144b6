// The world records in the level grid: the cell of each level in view carries the player's
// world rank and the level's record ("#3 · 2241") under its best score. While the grid is
// shown this asks the game's WorldRecords for the standings of the levels on the page in
// view (the records keeper keeps the answers and asks the service again only when they
// have aged, so turning back to a page costs nothing) and fills the cells as the answers
// come. Without a records service, or for a level the player has no verified ride on, a
// cell's line stays empty. It sits on the menu's root object beside the record board.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class GridRecords : public Component {
 public:
  static constexpr std::string_view kTypeName = "GridRecords";

  Handle<SceneObject> view;                 // the grid's scroll view: the page in view is inside it
  std::vector<Handle<SceneObject>> levels;  // the level buttons, each with its LevelEditor

  static void describe(FieldList<GridRecords>& f) {
    f.field("view", &GridRecords::view).field("levels", &GridRecords::levels);
  }

  void onTick() override;
};

}  // namespace stuntline
