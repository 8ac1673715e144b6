// Scene and template files: loading fills fields by name, resolves references, keeps
// survivors across loads, and rejects broken files with a message naming the fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Engine.hpp"
#include "platform/ads/AdSettings.hpp"
#include "platform/net/ConnectionSettings.hpp"
#include "platform/physics/PhysicsModule.hpp"
#include "platform/scene/Content.hpp"
#include "platform/scene/SceneManager.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Each test here writes small JSON files into a temporary folder of its own, loads them through
// the scene manager or the content loader, and checks the objects that appear or the text of the
// fault. Probe holds fields of many kinds, and its creation hook records what was already filled
// in when it ran. Loader starts a load from a coroutine and waits for it. The fixture registers
// both types and writes the shared files before any test body runs, and a test may overwrite those
// files before it loads them.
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
  // The file gives an object path here too, such as "B", and the handle ends up on that object's
  // Probe.
  Handle<Probe> peer;
  TemplateRef spawn;
  AssetPath picture;
  // What the target's name was when the creation hook ran: fields come first.
  std::string seenTarget;
  // Only keys listed here may appear in a file: "cuont" is refused as an unknown field. seenTarget
  // is left out, so nothing but the creation hook sets it.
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
        .field("spawn", &Probe::spawn)
        .field("picture", &Probe::picture);
  }
  void onCreate() override {
    // A Probe may come without a target, as the one on B does, so the handle is tested before use.
    if (target) seenTarget = target->name();
    engine().log().write("created " + object().name());
  }
};

class Loader : public Component {
 public:
  static constexpr std::string_view kTypeName = "Loader";
  // Kept as a member so that a test can watch `done` from outside while the coroutine is still
  // suspended.
  std::shared_ptr<AsyncOperation> op;
  bool resumed = false;
  // Runs up to the co_await, hands control back with the load still pending, and sets `resumed`
  // only once it is continued after the operation is done.
  Sequence run(SceneManager& scenes) {
    op = scenes.loadAsync("Second");
    co_await waitFor(op);
    resumed = true;
  }
};

// Members are initialised in the order they are declared, so root, engine and registry have to
// stay above content, which is built from them. The scene manager is made last, in SetUp, when the
// files exist.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier run with the same process id may have left if it ended before
    // TearDown.
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "templates");
    // The content loader already exists at this point, so it has to see types that are registered
    // after its construction.
    registry.add<Probe>().add<Loader>();
    // The part's target names the template's own root. Once an instance is renamed, that reference
    // must still find the root of the copy.
    write("templates/Thing.json",
          R"({"object": {"name": "Thing", "children": [{"name": "Part", "components": [
               {"type": "Probe", "label": "part", "target": "Thing"}]}]}})");
    // A refers to "B/C" and "B", which come later in the same file, so references can be resolved
    // only after the objects they name have been made.
    write("scenes/First.json", R"({"objects": [
      {"name": "A", "tag": "Ground", "position": [1, 2, 3], "components": [
        {"type": "Probe", "count": 4, "speed": 2.5, "flag": true, "label": "hi", "offset": [1, 0, 0],
         "tint": "#ff8000", "thresholds": [1, 2, 3], "target": "B/C", "peer": "B", "spawn": "Thing"}]},
      {"name": "B", "components": [{"type": "Probe"}], "children": [{"name": "C", "active": false}]},
      {"template": "Thing", "name": "Placed", "position": [5, 0, 0]}
    ]})");
    write("scenes/Second.json", R"({"objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
    // The position in this list is the build index, so "Second" is 1. "Broken" is listed although
    // its file appears only when a case writes it.
    scenes = std::make_shared<SceneManager>(engine, content,
                                            std::vector<std::string>{"First", "Second", "Broken"});
    // As a service the manager takes part in the engine's frames, which is where a load asked for
    // with load() or loadAsync() is carried out.
    engine.addService(scenes);
  }
  void TearDown() override { fs::remove_all(root); }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next load reads it. An existing file is replaced.
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

  // The process id and the test's name keep tests that run side by side out of each other's
  // folders.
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
  // loadNow finishes before it returns, so the objects can be checked without running a frame.
  scenes->loadNow("First");
  auto a = engine.findByName("A");
  ASSERT_TRUE(a);
  auto p = a->getComponent<Probe>();
  EXPECT_EQ(p->count, 4);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->thresholds, (std::vector<int>{1, 2, 3}));
  // The green byte of "#ff8000" is 0x80, which is 128, so the channel is 128 / 255, about 0.502.
  EXPECT_FLOAT_EQ(p->tint.g, 128 / 255.0f);
  // The hook saw the name of C, so the target was resolved before onCreate ran, although C comes
  // later in the file and is inactive.
  EXPECT_EQ(p->seenTarget, "C");
  EXPECT_TRUE(p->peer == engine.findByName("B")->getComponent<Probe>());
  EXPECT_EQ(p->spawn.name, "Thing");
  EXPECT_EQ(a->tag(), "Ground");
  EXPECT_FLOAT_EQ(a->transform().position().z, 3);
  // The template instance is renamed, and its own references point inside the copy.
  auto part = engine.findByPath("Placed/Part");
  ASSERT_TRUE(part);
  // The template's text says "Thing", but the hook read "Placed": both the renaming and the
  // resolving were complete before it ran.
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
  // This only asks for the load; the frame below carries it out.
  scenes->load("Second");
  engine.runFrame(0.02);
  EXPECT_EQ(scenes->currentName(), "Second");
  EXPECT_EQ(scenes->currentBuildIndex(), 1);
  EXPECT_TRUE(keep.exists());
  // A handle does not keep its object alive; it turns empty once the object is gone.
  EXPECT_TRUE(gone.empty());
  EXPECT_TRUE(engine.findByName("S"));
  // Keep and S remain, while A, B and Placed left with the first scene.
  EXPECT_EQ(engine.roots().size(), 2u);
}

TEST_F(SceneFiles, AssetsResolveUnderAContentFolderNamedWithATrailingSlash) {
  fs::create_directories(root / "textures");
  write("textures/p.png", "png");
  write("scenes/Pictured.json", R"({"objects": [{"name": "X", "components": [
    {"type": "Probe", "picture": "textures/p.png"}]}]})");
  // A path that ends in a slash has an empty last element, so comparing it element by element with
  // the path of a file inside the folder would find a mismatch there.
  Content slashed{engine, registry, fs::path(root.string() + "/")};
  const auto made = slashed.buildScene("Pictured");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->getComponent<Probe>()->picture.path, "textures/p.png");
}

TEST_F(SceneFiles, LeavingASceneOfManyTopLevelObjectsFreesAllButTheSurvivors) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 5000; ++i) {
    // JSON allows no comma after the last item, so one goes before each object except the first.
    if (i) text += ',';
    text += R"({"name": "P)";
    text += std::to_string(i);
    text += R"(", "children": [{"name": "C"}]})";
  }
  // Replaces the First.json from SetUp and closes the array and the outer object left open above.
  write("scenes/First.json", text + "]}");
  scenes->loadNow("First");
  auto keep = engine.findByName("P17");
  keep->markSurvivesLoads();
  // Watches a child, to show that whole trees are freed and not just their top-level objects.
  auto gone = engine.findByPath("P18/C");
  scenes->loadNow("Second");
  ASSERT_EQ(engine.roots().size(), 2u);
  // The survivor keeps its place ahead of the objects the new scene brings.
  EXPECT_EQ(engine.roots()[0]->name(), "P17");
  EXPECT_EQ(engine.roots()[1]->name(), "S");
  // Only P17 itself was marked, and its child stays with it.
  EXPECT_TRUE(keep->findChild("C"));
  EXPECT_TRUE(gone.empty());
}

TEST_F(SceneFiles, AsynchronousLoadIsAwaitedBySequence) {
  scenes->loadNow("First");
  auto keep = engine.createObject("Keep");
  keep->markSurvivesLoads();
  // The sequence runs on an object that survives loads, since a component of the old scene would
  // be gone before it could resume.
  auto loader = keep->addComponent<Loader>();
  loader->startSequence(loader->run(*scenes));  // asked between frames
  EXPECT_EQ(scenes->currentName(), "First");
  // `op` can be read before any frame has run, because starting the sequence runs it at once as
  // far as its first wait.
  EXPECT_FALSE(loader->op->done);
  engine.runFrame(0.02);  // the next frame completes it at its end
  EXPECT_EQ(scenes->currentName(), "Second");
  EXPECT_TRUE(loader->op->done);
  EXPECT_FALSE(loader->resumed);
  engine.runFrame(0.02);  // the waiting sequence resumes the frame after
  EXPECT_TRUE(loader->resumed);
  EXPECT_TRUE(keep.exists());
}

// A scene of `levels` objects named A, each the only child of the one before.
std::string nestedChildren(int levels) {
  std::string s = R"({"objects": [)";
  // Each object opens two JSON levels, its own braces and its children array, on top of the two
  // outer ones. So 100 objects make 202 levels, which pass the JSON limit of 256 and reach the
  // object limit of 64, while 8000 make 16002 and stop at the JSON limit.
  for (int i = 0; i < levels; ++i) s += R"({"name": "A", "children": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s + "]}";
}

// Wraps the JSON of one component in a scene with a single object X, the name the expected
// messages use.
std::string component(const std::string& fields) {
  return R"({"objects": [{"name": "X", "components": [)" + fields + "]}]}";
}

// Runs every case against the same loaded scene, so each one also checks that a failed load
// changes nothing.
TEST_F(SceneFiles, BrokenFilesNameTheirFault) {
  struct Case {
    std::string text;
    std::string message;                 // a part of the message
    std::vector<std::string> also = {};  // further parts: the file, the object path, the field
    std::string file = "scenes/Broken.json";
  };
  // A file and a folder outside the content folder, reached through links inside it.
  const fs::path outside = root.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "picture.png") << "png";
  std::ofstream(outside / "Linked.json") << R"({"object": {"name": "Linked"}})";
  fs::create_directories(root / "textures");
  // Three ways out through a link: a picture file, a template file, and a folder in the middle of
  // a path.
  fs::create_symlink(outside / "picture.png", root / "textures/linked.png");
  fs::create_symlink(outside / "Linked.json", root / "templates/Linked.json");
  fs::create_directory_symlink(outside, root / "textures/elsewhere");
  // Without this the RigidBody cases would stop at an unknown component type and never reach the
  // limits on their values.
  registry.add<RigidBody>();
  const std::string big(300, 'a');
  // The numbers are chosen to fail at different stages. 1e400 is too large even for a double,
  // while 1e39 fits a double but not a float, whose largest value is about 3.4e38. 4294967297 is
  // 2^32 + 1 and would become 1 if cut to 32 bits; 1099511627777 is 2^40 + 1 and would likewise
  // pass as layer 1. 1e7 fits a float and is refused by the bound on positions.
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
      // Nesting: the JSON text, then the objects.
      {nestedChildren(8000),
       "nests deeper than 256 levels",
       {"content/scenes/Broken.json", "objects[0].children[0]"}},
      {std::string(100000, '['), "nests deeper than 256 levels", {"content/scenes/Broken.json"}},
      {nestedChildren(100),
       "objects nest deeper than 64 levels",
       {"content/scenes/Broken.json", "object 'A/A/A/A", "field 'children'"}},
      // Numbers out of range for what they fill.
      {component(R"({"type": "Probe", "speed": 1e400})"),
       "the number 1e400 is out of range",
       {"content/scenes/Broken.json", "field 'objects[0].components[0].speed'"}},
      {component(R"({"type": "Probe", "speed": 1e39})"), "out of range", {"object 'X', field 'speed'"}},
      {component(R"({"type": "Probe", "count": 4294967297})"), "out of range", {"object 'X', field 'count'"}},
      {component(R"({"type": "Probe", "thresholds": [1, -3000000000]})"),
       "out of range",
       {"object 'X', field 'thresholds'"}},
      {R"({"objects": [{"name": "X", "layer": 1099511627777}]})",
       "an index 0..31",
       {"content/scenes/Broken.json", "object 'X', field 'layer'"}},
      // Transforms.
      {R"({"objects": [{"name": "X", "position": [0, 1e7, 0]}]})",
       "beyond the bound",
       {"content/scenes/Broken.json", "object 'X', field 'position'"}},
      {R"({"objects": [{"name": "X", "position": [1e39, 0, 0]}]})",
       "out of range",
       {"object 'X', field 'position'"}},
      {R"({"objects": [{"name": "X", "rotation": [0, 0, 1e30]}]})",
       "beyond the bound",
       {"object 'X', field 'rotation'"}},
      {R"({"objects": [{"name": "X", "children": [{"name": "Y", "scale": [1, 0, 1]}]}]})",
       "above 0",
       {"content/scenes/Broken.json", "object 'X/Y', field 'scale'"}},
      {R"({"objects": [{"name": "X", "scale": [1, -1, 1]}]})", "above 0", {"object 'X', field 'scale'"}},
      // Physical values.
      {component(R"({"type": "RigidBody", "mass": 1e9})"), "kg", {"object 'X', field 'RigidBody.mass'"}},
      {component(R"({"type": "RigidBody", "drag": 1e5})"), "at most", {"object 'X', field 'RigidBody.drag'"}},
      {component(R"({"type": "RigidBody", "velocity": [0, 0, 1e5]})"),
       "m/s",
       {"object 'X', field 'RigidBody.velocity'"}},
      // Paths that leave the content folder.
      {component(R"({"type": "Probe", "picture": "textures/linked.png"})"),
       "leads outside content/",
       {"content/scenes/Broken.json", "object 'X', field 'picture'"}},
      {component(R"({"type": "Probe", "picture": "textures/elsewhere/picture.png"})"),
       "leads outside content/",
       {"object 'X', field 'picture'"}},
      {component(R"({"type": "Probe", "picture": "textures/../../)" + outside.filename().string() +
                 R"(/picture.png"})"),
       "not a path inside content/",
       {"object 'X', field 'picture'"}},
      {R"({"objects": [{"name": "X", "template": "Linked"}]})",
       "leads outside content/",
       {"content/templates/Linked.json"}},
      // The advert and network settings.
      {R"({"videoReady": "yes"})", "\"videoReady\" needs true or false", {"content/ads.json"}, "ads.json"},
      {R"({"cardSecs": 3})", "unknown field \"cardSecs\"", {"content/ads.json"}, "ads.json"},
      {R"({"cardSeconds": 1e9})", "\"cardSeconds\" needs", {"content/ads.json"}, "ads.json"},
      {R"({"address": ")" + big + R"("})", "\"address\" needs", {"content/net.json"}, "net.json"},
  };
  // Loads what the case wrote; returns the message of the fault, or why there was none.
  auto load = [&](const Case& c) -> std::string {
    try {
      // The settings files have readers of their own, which take the folder and do not go through
      // the scene manager.
      if (c.file == "ads.json") {
        AdSettings::read(root);
      } else if (c.file == "net.json") {
        net::ConnectionSettings::read(root);
      } else {
        scenes->loadNow("Broken");
      }
      // No expected text occurs in this word, so a file that loads without a fault fails its case.
      return "loaded";
    } catch (const SceneLoadError& e) {
      // Handlers are tried in order, so the specific type has to come before the general one.
      return e.what();
    } catch (const std::exception& e) {
      return c.file.starts_with("scenes/") ? std::string("not a SceneLoadError: ") + e.what() : e.what();
    }
  };
  // Gives the failing loads a scene to leave alone: three top-level objects, A, B and Placed.
  scenes->loadNow("First");
  const std::size_t rootsBefore = engine.roots().size();
  for (const auto& c : cases) {
    // One case is 100000 brackets long, so the trace shows just the start of the text.
    SCOPED_TRACE(c.file + ": " + c.text.substr(0, 100));
    write(c.file, c.text);
    const std::string message = load(c);
    // Removed at once, so that no case can read a file left by the one before.
    fs::remove(root / c.file);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    for (const auto& part : c.also) EXPECT_NE(message.find(part), std::string::npos) << message;
    // Nothing half-loaded stays, and the scene before is untouched.
    EXPECT_EQ(engine.roots().size(), rootsBefore);
    EXPECT_EQ(scenes->currentName(), "First");
    // First has no object X, so finding one would mean part of a refused file had stayed.
    EXPECT_FALSE(engine.findByName("X"));
  }
  // This folder lies beside root and not in it, so TearDown would leave it behind.
  fs::remove_all(outside);
  EXPECT_THROW(scenes->loadNow("Missing"), SceneLoadError);
  // Seen from the templates folder, this name leads to scenes/First.json, which does exist; it is
  // refused all the same.
  EXPECT_THROW(content.instantiate("../scenes/First"), SceneLoadError);
}

}  // namespace
}  // namespace stuntline
