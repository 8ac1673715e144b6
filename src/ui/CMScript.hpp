// The level camera's cut-scene starter: every level's main camera carries one, next to the
// timeline player that holds the end-of-level camera flight. OnPlay, called when the level
// is completed, starts that flight; while it plays (and holds its last pose) the camera's
// smooth follow waits.
#pragma once

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/render/TimelinePlayer.hpp"

namespace stuntline {

class CMScript : public Component {
 public:
  static constexpr std::string_view kTypeName = "CMScript";

  // The timeline player to start; when the scene leaves it empty, the one on this object,
  // fetched on the first frame.
  Handle<TimelinePlayer> playableDirector;

  static void describe(FieldList<CMScript>& f) {
    f.field("playableDirector", &CMScript::playableDirector).handler("OnPlay", &CMScript::OnPlay);
  }

  void onFirstFrame() override;
  // Starts the cut-scene; without a timeline player it says so in the log.
  void OnPlay();
};

// The game's own timeline type: a timeline player that adds nothing to the engine's, so
// that a scene may name the cut-scene by the game's type.
class TimelineControlScript : public TimelinePlayer {
 public:
  static constexpr std::string_view kTypeName = "TimelineControlScript";
  static void describe(FieldList<TimelineControlScript>& f) { describePlayer(f); }
};

}  // namespace stuntline
