// Scene and template files: loading fills fields by name, resolves references, keeps
// survivors across loads, and rejects broken files with a message naming the fault.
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

class Probe : public Component {
 public:
  static constexpr std::string_view kTypeName = "Probe";
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  Vec3 offset{0, 0, 0};
  Color tint;
  std::vector<int> thresholds;
  Handle<SceneObject> target;
  Handle<Probe> peer;
  TemplateRef spawn;
  // What the target's name was when the creation hook ran: fields come first.
  std::string seenTarget;
  static void describe(FieldList<Probe>& f) {
    f.field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("flag", &Probe::flag)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("thresholds", &Probe::thresholds)
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("spawn", &Probe::spawn);
  }
  void onCreate() override {
    if (target) seenTarget = target->name();
    engine().log().write("created " + object().name());
  }
};

class Loader : public Component {
 public:
  static constexpr std::string_view kTypeName = "Loader";
  std::shared_ptr<AsyncOperation> op;
  bool resumed = false;
  Sequence run(SceneManager& scenes) {
    op = scenes.loadAsync("Second");
    co_await waitFor(op);
    resumed = true;
  }
};

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "templates");
    registry.add<Probe>().add<Loader>();
    write("templates/Thing.json",
          R"({"object": {"name": "Thing", "children": [{"name": "Part", "components": [
               {"type": "Probe", "label": "part", "target": "Thing"}]}]}})");
    write("scenes/First.json", R"({"objects": [
      {"name": "A", "tag": "Ground", "position": [1, 2, 3], "components": [
        {"type": "Probe", "count": 4, "speed": 2.5, "flag": true, "label": "hi", "offset": [1, 0, 0],
         "tint": "#ff8000", "thresholds": [1, 2, 3], "target": "B/C", "peer": "B", "spawn": "Thing"}]},
      {"name": "B", "components": [{"type": "Probe"}], "children": [{"name": "C", "active": false}]},
      {"template": "Thing", "name": "Placed", "position": [5, 0, 0]}
    ]})");
    write("scenes/Second.json", R"({"objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
    scenes = std::make_shared<SceneManager>(engine, content,
                                            std::vector<std::string>{"First", "Second", "Broken"});
    engine.addService(scenes);
  }
  void TearDown() override { fs::remove_all(root); }
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

  static fs::path folder() {
    return fs::temp_directory_path() / ("stuntline-scene-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  fs::path root = folder();
  Engine engine;
  ComponentRegistry registry;
  Content content{engine, registry, root};
  std::shared_ptr<SceneManager> scenes;
};

TEST_F(SceneFiles, FieldsAndReferencesAreFilledBeforeCreation) {
  scenes->loadNow("First");
  auto a = engine.findByName("A");
  ASSERT_TRUE(a);
  auto p = a->getComponent<Probe>();
  EXPECT_EQ(p->count, 4);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->thresholds, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(p->tint.g, 128 / 255.0f);
  EXPECT_EQ(p->seenTarget, "C");
  EXPECT_TRUE(p->peer == engine.findByName("B")->getComponent<Probe>());
  EXPECT_EQ(p->spawn.name, "Thing");
  EXPECT_EQ(a->tag(), "Ground");
  EXPECT_FLOAT_EQ(a->transform().position().z, 3);
  // The template instance is renamed, and its own references point inside the copy.
  auto part = engine.findByPath("Placed/Part");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->getComponent<Probe>()->seenTarget, "Placed");
  auto copy = content.instantiate("Thing", nullptr, "Copy");
  EXPECT_EQ(copy->name(), "Copy");
  EXPECT_TRUE(engine.log().contains("created Part"));
}

TEST_F(SceneFiles, LoadKeepsSurvivorsAndDropsTheRest) {
  scenes->loadNow("First");
  auto keep = engine.createObject("Keep");
  keep->markSurvivesLoads();
  auto gone = engine.findByName("A");
  scenes->load("Second");
  engine.runFrame(0.02);
  EXPECT_EQ(scenes->currentName(), "Second");
  EXPECT_EQ(scenes->currentBuildIndex(), 1);
  EXPECT_TRUE(keep.exists());
  EXPECT_TRUE(gone.empty());
  EXPECT_TRUE(engine.findByName("S"));
  EXPECT_EQ(engine.roots().size(), 2u);
}

TEST_F(SceneFiles, LeavingASceneOfManyTopLevelObjectsFreesAllButTheSurvivors) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 5000; ++i)
    text += (i ? "," : "") + std::string(R"({"name": "P)") + std::to_string(i) +
            R"(", "children": [{"name": "C"}]})";
  write("scenes/First.json", text + "]}");
  scenes->loadNow("First");
  auto keep = engine.findByName("P17");
  keep->markSurvivesLoads();
  auto gone = engine.findByPath("P18/C");
  scenes->loadNow("Second");
  ASSERT_EQ(engine.roots().size(), 2u);
  EXPECT_EQ(engine.roots()[0]->name(), "P17");
  EXPECT_EQ(engine.roots()[1]->name(), "S");
  EXPECT_TRUE(keep->findChild("C"));
  EXPECT_TRUE(gone.empty());
}

TEST_F(SceneFiles, AsynchronousLoadIsAwaitedBySequence) {
  scenes->loadNow("First");
  auto keep = engine.createObject("Keep");
  keep->markSurvivesLoads();
  auto loader = keep->addComponent<Loader>();
  loader->startSequence(loader->run(*scenes));  // asked between frames
  EXPECT_EQ(scenes->currentName(), "First");
  EXPECT_FALSE(loader->op->done);
  engine.runFrame(0.02);  // the next frame completes it at its end
  EXPECT_EQ(scenes->currentName(), "Second");
  EXPECT_TRUE(loader->op->done);
  EXPECT_FALSE(loader->resumed);
  engine.runFrame(0.02);  // the waiting sequence resumes the frame after
  EXPECT_TRUE(loader->resumed);
  EXPECT_TRUE(keep.exists());
}

TEST_F(SceneFiles, BrokenFilesNameTheirFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{\"objects\": [", "content/scenes/Broken.json: not valid JSON at byte"},
      {R"({"things": []})", "content/scenes/Broken.json: object '(top)', field 'objects'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "object 'X', field 'type': unknown component type 'Nope'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "cuont": 1}]}]})",
       "object 'X', field 'Probe.cuont': unknown field"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "count": "four"}]}]})",
       "object 'X', field 'count': expected a whole number"},
      {R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Probe", "target": "X/Z"}]}]}]})",
       "object 'X/Y', field 'target': no object at path 'X/Z'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "peer": "X"}]}, {"name": "W", "components": [{"type": "Probe", "peer": "X/.."}]}]})",
       "field 'peer': no object at path"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "spawn": "Ghost"}]}]})",
       "object 'X', field 'spawn': no template named 'Ghost'"},
      {R"({"objects": [{"name": "X", "layer": "Nowhere"}]})",
       "object 'X', field 'layer': no layer named 'Nowhere'"},
      {R"({"objects": [{"name": "X", "position": [1, 2]}]})",
       "object 'X', field 'position': expected [x, y, z]"},
      {R"({"objects": [{"name": "X", "colour": 1}]})", "object 'X', field 'colour': unknown key"},
      {R"({"objects": [{"components": []}]})", "field 'name': every object needs a name"},
  };
  scenes->loadNow("First");
  const std::size_t rootsBefore = engine.roots().size();
  for (const auto& c : cases) {
    write("scenes/Broken.json", c.text);
    try {
      scenes->loadNow("Broken");
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Nothing half-loaded stays, and the scene before is untouched.
    EXPECT_EQ(engine.roots().size(), rootsBefore);
    EXPECT_EQ(scenes->currentName(), "First");
    EXPECT_FALSE(engine.findByName("X"));
  }
  EXPECT_THROW(scenes->loadNow("Missing"), SceneLoadError);
  EXPECT_THROW(content.instantiate("../scenes/First"), SceneLoadError);
}

}  // namespace
}  // namespace stuntline
