// The game is put together from modules: a test adds a component type of its own through
// a module, without touching the game executable, and a scene file then uses it. Each game
// keeps its own per-run state, so two games in one process do not share the menu's or the
// bike's statics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Game.hpp"
#include "bike/BikeController.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Counts its frame ticks and reports its creation in the log.
class TickCounter : public Component {
 public:
  static constexpr std::string_view kTypeName = "TickCounter";
  static void describe(FieldList<TickCounter>& f) { f.field("label", &TickCounter::label); }
  std::string label;
  int ticks = 0;
  void onCreate() override { engine().log().write("TickCounter " + label + " created"); }
  void onTick() override { ++ticks; }
};

struct Workspace {
  fs::path dir = fs::temp_directory_path() / ("stuntline-modules-" + std::to_string(::getpid()));
  Workspace() {
    fs::remove_all(dir);
    fs::create_directories(dir / "content" / "scenes");
    std::ofstream(dir / "content" / "scenes" / "build.json") << R"({ "scenes": ["Probe"] })";
    std::ofstream(dir / "content" / "scenes" / "Probe.json") << R"({
      "objects": [ { "name": "Counter", "components": [ { "type": "TickCounter", "label": "probe" } ] } ]
    })";
  }
  ~Workspace() { fs::remove_all(dir); }
  GameOptions options(const std::string& prefs) const {
    GameOptions o;
    o.headless = true;
    o.content = dir / "content";
    o.prefs = dir / prefs;
    o.logToStderr = false;
    return o;
  }
};

TEST(GameModules, ATestModuleAddsAComponentTypeThatScenesCanUse) {
  Workspace ws;
  const GameModule probe{"probe", [](ModuleContext& m) { m.registry.add<TickCounter>(); }};
  Game game(ws.options("prefs.db"), {probe});
  game.boot();
  for (int i = 0; i < 5; ++i) game.runFrame();
  auto counter = game.engine().findByName("Counter");
  ASSERT_TRUE(counter);
  const auto c = counter->getComponent<TickCounter>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->ticks, 5);
  EXPECT_TRUE(game.engine().log().contains("TickCounter probe created"));
}

TEST(GameModules, WithoutTheModuleTheSceneIsRefusedNamingTheType) {
  Workspace ws;
  Game game(ws.options("prefs.db"));
  try {
    game.boot();
    FAIL() << "a scene naming an unregistered type loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("TickCounter"), std::string::npos) << e.what();
  }
}

TEST(GameModules, EachGameKeepsItsOwnStatics) {
  Workspace ws;
  const GameModule probe{"probe", [](ModuleContext& m) { m.registry.add<TickCounter>(); }};
  Game first(ws.options("first.db"), {probe});
  Game second(ws.options("second.db"), {probe});
  UIManager1::statics(first.engine()).isGameStart = true;
  UIManager1::statics(first.engine()).currentLevel = 3;
  BikeController::score(first.engine()) = 400;
  EXPECT_FALSE(UIManager1::statics(second.engine()).isGameStart);
  EXPECT_EQ(UIManager1::statics(second.engine()).currentLevel, 0);
  EXPECT_EQ(BikeController::score(second.engine()), 0);
  EXPECT_EQ(first.engine().statics().read("UIManager1.isGameStart"), "true");
  EXPECT_EQ(second.engine().statics().read("UIManager1.isGameStart"), "false");
  EXPECT_EQ(first.engine().statics().read("BikeController.score"), "400");
}

}  // namespace
}  // namespace stuntline
