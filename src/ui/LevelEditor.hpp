// A level button of the grid: its number label, its lock marker (child index 1, active
// while the level is locked) and its star markers. No behaviour of its own.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class LevelEditor : public Component {
 public:
  static constexpr std::string_view kTypeName = "LevelEditor";
  Handle<SceneObject> levelNumber;
  Handle<SceneObject> levelLock;
  std::vector<Handle<SceneObject>> stars = std::vector<Handle<SceneObject>>(3);

  static void describe(FieldList<LevelEditor>& f) {
    f.field("levelNumber", &LevelEditor::levelNumber)
        .field("levelLock", &LevelEditor::levelLock)
        .field("stars", &LevelEditor::stars);
  }
};

}  // namespace stuntline
