// A level button of the grid: its number label, its lock marker (child index 1, active
// while the level is locked), its star markers, the labels of its best time and best
// score (empty until the level is won) and the line of its world rank and record (filled
// by GridRecords). No behaviour of its own.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

class LevelEditor : public Component {
 public:
  static constexpr std::string_view kTypeName = "LevelEditor";
  Handle<SceneObject> levelNumber;
  Handle<SceneObject> levelLock;
  std::vector<Handle<SceneObject>> stars = std::vector<Handle<SceneObject>>(3);
  Handle<TextLabel> bestTime;
  Handle<TextLabel> bestScore;
  Handle<TextLabel> worldRank;

  static void describe(FieldList<LevelEditor>& f) {
    f.field("levelNumber", &LevelEditor::levelNumber)
        .field("levelLock", &LevelEditor::levelLock)
        .field("stars", &LevelEditor::stars)
        .field("bestTime", &LevelEditor::bestTime)
        .field("bestScore", &LevelEditor::bestScore)
        .field("worldRank", &LevelEditor::worldRank);
  }
};

}  // namespace stuntline
