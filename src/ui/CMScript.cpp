#include "ui/CMScript.hpp"

namespace stuntline {

void CMScript::onFirstFrame() {
  if (!playableDirector) playableDirector = object().getComponent<TimelinePlayer>();
}

void CMScript::OnPlay() {
  // Completion can come before the camera's first frame (a finish reached at once).
  if (!playableDirector) playableDirector = object().getComponent<TimelinePlayer>();
  if (auto* director = playableDirector.tryGet()) {
    director->play();
    return;
  }
  engine().log().write("cut-scene: " + object().path() + " has no timeline to play");
}

}  // namespace stuntline
