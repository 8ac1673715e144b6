// The level manager, one per level scene: asks for the play frame rate, drives the
// heads-up progress bar (how far the bike has come towards the finish, with a mark per
// checkpoint) and regenerates the bike after a loss: a fresh bike at the checkpoint
// entered last, or the level from its start when none was entered.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class Slider;

class GameManager : public Component {
 public:
  static constexpr std::string_view kTypeName = "GameManager";

  // The frame rate asked for while a level is played.
  static constexpr int kTargetFrameRate = 40;

  bool isCheckPointCleard = false;  // a checkpoint of this level has been entered
  TemplateRef Bike;                 // the bike a regeneration makes
  Handle<SceneObject> oldBike;      // the bike in the level now
  std::vector<Handle<Slider>> trackSlider;
  Handle<SceneObject> finishobject;
  float distance = 0;     // bike to finish on the first frame, straight
  float coveredDist = 0;  // bike to finish now, straight
  std::vector<Handle<SceneObject>> checkPOints;
  Handle<SceneObject> OrgBike;  // the bike's point that progress is measured from

  static void describe(FieldList<GameManager>& f) {
    f.field("Bike", &GameManager::Bike).field("oldBike", &GameManager::oldBike);
  }

  // The live level manager of this engine (set on creation); null when none is alive.
  static GameManager* instance(const Engine& engine);
  // Where a regenerated bike is placed; the checkpoints set it. Kept from level to level.
  static Vec3& newBikePos(Engine& engine);

  void onCreate() override;
  void onFirstFrame() override;
  void onTick() override;

  // Shows the progress bar for a track `d` long, and one mark per checkpoint at its
  // straight distance from the bike.
  void StartTrackforMe(float d);
  // A fresh controllable bike at the last checkpoint entered in place of the current one;
  // without one, the level is replayed.
  void GenrateNewBike();

 private:
  void trackLength();
};

// Where an engine keeps its level manager's statics (engine.state<GameManagerStatics>()).
struct GameManagerStatics {
  Handle<GameManager> instance;
  Vec3 newBikePos{0, 0, 0};
};

}  // namespace stuntline
