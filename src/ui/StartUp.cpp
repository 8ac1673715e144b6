/*
 * Rebuilds the interface when the start scene comes up, and runs the version label and about page.
 * Initializer destroys the old copies by name on creation and makes new ones under the same names
 * on the first frame, so its next run can find them again. ShowInfo sets a stored preference on
 * its first frame and from then on shows the info button according to it.
 */
#include "ui/StartUp.hpp"

#include "platform/scene/SceneManager.hpp"
#include "storage/PreferenceKeys.hpp"

#ifndef STUNTLINE_VERSION
#define STUNTLINE_VERSION "0.0.0"
#endif

namespace stuntline {

void Initializer::onCreate() {
  for (const char* name : {"MainParent", "EventSystem"})
    if (auto old = engine().findByName(name)) engine().destroy(*old);
}

void Initializer::onFirstFrame() {
  auto* scenes = engine().service<SceneManager>();
  if (!scenes) return;
  try {
    scenes->content().instantiate(mainParent.name, nullptr, "MainParent");
    scenes->content().instantiate(eveSystem.name, nullptr, "EventSystem");
  } catch (const SceneLoadError& e) {
    // Without its interface the game cannot be played: the run ends, saying why.
    scenes->fail(std::string("the menu cannot be built: ") + e.what());
  }
}

void DonotDestroy::OnMenu() {
  // A paused ride leaves the time scale close to zero, and it would otherwise carry over into the
  // start scene.
  engine().time().setTimeScale(1);
  if (auto* scenes = engine().service<SceneManager>()) scenes->load("StartScene");
}

std::string_view gameVersion() { return STUNTLINE_VERSION; }

void ShowInfo::onCreate() {
  if (versionLabel) versionLabel->text = "Version " + std::string(gameVersion());
}

void ShowInfo::onFirstFrame() { engine().preferences().setInt(prefkeys::LevelLoaded, 1); }

void ShowInfo::onTick() {
  if (infoButton) infoButton->setActive(engine().preferences().getInt(prefkeys::LevelLoaded) != 0);
}

void ShowInfo::OnClickInfo() {
  engine().preferences().setInt(prefkeys::IsForFirstTime1, 1);
  engine().log().write("info");
  if (homePage) homePage->setActive(false);
  if (aboutPage) aboutPage->setActive(true);
}

void ShowInfo::OnAboutBack() {
  if (aboutPage) aboutPage->setActive(false);
  if (homePage) homePage->setActive(true);
}

}  // namespace stuntline
