// A scene load whose creation hooks add services: the load runs inside the scene
// manager's end-of-frame phase, so the engine's service list grows while that phase
// walks it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Engine.hpp"
#include "platform/scene/Content.hpp"
#include "platform/scene/SceneManager.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Keeps the frames in which it took part in the first and the last phase.
class FrameWitness : public Service {
 public:
  std::vector<std::uint64_t> inputFrames, endFrames;
  void inputPhase(Engine& e) override { inputFrames.push_back(e.time().frameCount()); }
  void endOfFrame(Engine& e) override { endFrames.push_back(e.time().frameCount()); }
};

// Adds a service of its own from its creation hook, as the level's singletons do.
class AddsAService : public Component {
 public:
  static constexpr std::string_view kTypeName = "AddsAService";
  FrameWitness* witness = nullptr;
  bool found = false;  // the service was found by type inside the hook that added it
  void onCreate() override {
    witness = &engine().addService(std::make_shared<FrameWitness>());
    found = engine().service<FrameWitness>() == witness;
  }
};

TEST(ServicesFromLoad, CreationHooksOfALoadAddServicesThatJoinTheNextFrame) {
  const fs::path root = fs::temp_directory_path() / ("stuntline-services-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  std::ofstream(root / "scenes/Level.json") << R"({"objects": [
    {"name": "A", "tag": "Adder", "components": [{"type": "AddsAService"}]},
    {"name": "B", "tag": "Adder", "components": [{"type": "AddsAService"}]},
    {"name": "C", "tag": "Adder", "components": [{"type": "AddsAService"}], "children": [
      {"name": "D", "tag": "Adder", "components": [{"type": "AddsAService"}]}]},
    {"name": "E", "tag": "Adder", "components": [{"type": "AddsAService"}, {"type": "AddsAService"}]}
  ]})";
  {
    Engine engine;
    ComponentRegistry registry;
    registry.add<AddsAService>();
    Content content{engine, registry, root};
    auto scenes = std::make_shared<SceneManager>(engine, content, std::vector<std::string>{"Level"});
    engine.addService(scenes);

    // Each load's adders join behind the scene manager, so the second load adds services
    // while the end-of-frame phase still has the first load's to walk.
    for (const std::uint64_t loadFrame : {1, 3}) {
      scenes->load("Level");
      engine.runFrame(0.02);  // the load happens at the end of this frame
      engine.runFrame(0.02);
      ASSERT_EQ(scenes->currentName(), "Level");
      std::size_t adders = 0;
      for (const auto& o : engine.findAllByTag("Adder"))
        for (const auto& c : o->getComponents<AddsAService>()) {
          ++adders;
          ASSERT_NE(c->witness, nullptr) << o->name();
          EXPECT_TRUE(c->found) << o->name();
          EXPECT_EQ(c->witness->inputFrames, std::vector<std::uint64_t>{loadFrame + 1}) << o->name();
          EXPECT_EQ(c->witness->endFrames, std::vector<std::uint64_t>{loadFrame + 1}) << o->name();
        }
      EXPECT_EQ(adders, 6u);
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace stuntline
