// Installs the menu module (see MenuModule.hpp).
#include "ui/MenuModule.hpp"

#include <memory>
#include <string>

#include "platform/scene/LinkSettings.hpp"
#include "ui/CMScript.hpp"
#include "ui/GridRecords.hpp"
#include "ui/LevelComplete.hpp"
#include "ui/LevelEditor.hpp"
#include "ui/RecordBoard.hpp"
#include "ui/StartUp.hpp"
#include "ui/TrackHint.hpp"
#include "ui/UIManager1.hpp"
#include "ui/UIManager1BikeMenu.hpp"
#include "ui/UIManager1MenuPages.hpp"
#include "ui/UIManager1TrackMenu.hpp"

namespace stuntline {

namespace {

void install(ModuleContext& m) {
  m.registry.add<UIManager1>().add<Initializer>().add<DonotDestroy>().add<ShowInfo>().add<LevelEditor>();
  m.registry.add<LevelComplete>().add<CMScript>().add<TimelineControlScript>().add<TrackHint>();
  m.registry.add<RecordBoard>().add<GridRecords>();
  // These adapters take only the engine, so they are added here without a menu controller at hand.
  m.engine.addService(std::make_shared<UIManager1BikeMenu>(m.engine));
  m.engine.addService(std::make_shared<UIManager1TrackMenu>(m.engine));
  m.engine.addService(std::make_shared<UIManager1MenuPages>(m.engine));
  // The addresses the menu opens; a fault leaves one empty and is logged once here.
  auto links = std::make_shared<LinkSettings>(LinkSettings::read(m.content.root()));
  // Must come before the move below, which leaves this pointer null. A problem is only logged; the
  // settings are offered as a service either way.
  if (!links->problem.empty()) m.engine.log().write(links->problem);
  m.engine.addService(std::move(links));
  // The getters below capture this by reference and are called after install has returned, so it
  // must name an object that outlives them. A local copy of the run would leave them dangling.
  const LevelRun& run = LevelRun::of(m.engine);
  auto& published = m.engine.statics();
  // Each getter reads the run when called, so it gives the value of that moment as text, here
  // "true" or "false".
  published.add("UIManager1.isGameStart", [&run] { return std::string(run.isGameStart ? "true" : "false"); });
  published.add("UIManager1.currentLevel", [&run] { return std::to_string(run.currentLevel); });
  published.add("UIManager1.currentLevelName", [&run] { return run.currentLevelName; });
}

}  // namespace

GameModule menuModule() { return {"menu", install}; }

}  // namespace stuntline
