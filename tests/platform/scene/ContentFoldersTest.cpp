// A content folder with a generated-content folder after it, as the game runs with the
// build's level scenes and sounds: scenes and the files they name come from the first
// folder that holds them, and a link in either folder may not lead out of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Engine.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline {
namespace {

namespace fs = std::filesystem;

// Says which folder its scene came from.
class Marker : public Component {
 public:
  static constexpr std::string_view kTypeName = "Marker";
  std::string from;
  AssetPath picture;
  static void describe(FieldList<Marker>& f) {
    f.field("from", &Marker::from).field("picture", &Marker::picture);
  }
};

class ContentFoldersTest : public ::testing::Test {
 protected:
  ContentFoldersTest() {
    fs::remove_all(base);
    for (const fs::path& folder : {content, generated})
      for (const char* sub : {"scenes", "templates", "textures"}) fs::create_directories(folder / sub);
    fs::create_directories(outside);
    write(outside / "picture.png", "png");
    write(outside / "Linked.json", scene("outside"));
    registry.add<Marker>();
  }
  ~ContentFoldersTest() override { fs::remove_all(base); }

  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string scene(const std::string& from, const std::string& picture = "") {
    return R"({"objects": [{"name": "M", "components": [{"type": "Marker", "from": ")" + from + "\"" +
           (picture.empty() ? "" : R"(, "picture": ")" + picture + "\"") + "}]}]}";
  }
  // The `from` of the scene's marker, or the message of the load's fault.
  std::string load(const std::string& name) {
    try {
      const auto made = loader.buildScene(name);
      return made.at(0)->getComponent<Marker>()->from;
    } catch (const SceneLoadError& e) {
      return e.what();
    }
  }

  const fs::path base =
      fs::temp_directory_path() / ("stuntline-folders-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  const fs::path content = base / "content";
  const fs::path generated = base / "generated";
  const fs::path outside = base / "outside";
  Engine engine;
  ComponentRegistry registry;
  Content loader{engine, registry, ContentFolders(content, {generated})};
};

TEST_F(ContentFoldersTest, AFileComesFromTheFirstFolderThatHoldsIt) {
  write(generated / "scenes/Level1.json", scene("generated", "textures/made.png"));
  write(generated / "textures/made.png", "png");
  write(content / "scenes/Main.json", scene("content"));
  write(generated / "scenes/Main.json", scene("generated"));
  write(generated / "templates/Thing.json", R"({"object": {"name": "Thing"}})");
  write(content / "scenes/Placed.json", R"({"objects": [{"template": "Thing", "name": "P"},
    {"name": "M", "components": [{"type": "Marker", "from": "content"}]}]})");

  EXPECT_EQ(load("Level1"), "generated");
  EXPECT_EQ(load("Main"), "content");
  EXPECT_EQ(loader.buildScene("Placed").size(), 2u);
  EXPECT_EQ(loader.scenePath("Level1"), generated / "scenes/Level1.json");
  EXPECT_TRUE(loader.hasScene("Level1"));
  EXPECT_FALSE(loader.hasScene("Level2"));
  // The settings files and the build list stay with the content folder.
  EXPECT_EQ(loader.root(), content);
  // A file in no folder is named where it belongs.
  EXPECT_NE(load("Level2").find("content/scenes/Level2.json: no such scene file"), std::string::npos);
}

TEST_F(ContentFoldersTest, ALinkMayNotLeadOutOfItsFolder) {
  write(generated / "textures/made.png", "png");
  fs::create_symlink(outside / "picture.png", generated / "textures/linked.png");
  fs::create_symlink(outside / "Linked.json", generated / "scenes/Linked.json");
  fs::create_symlink(generated / "textures/made.png", content / "textures/across.png");
  write(generated / "scenes/Broken.json", "{");
  struct Case {
    std::string picture;  // for a scene of the content folder, or empty: load `scene`
    std::string scene;
    std::vector<std::string> parts;  // parts of the message
  };
  const std::string generatedName = (generated / "").string();
  const Case cases[] = {
      {"textures/linked.png", "", {"'textures/linked.png' is a link that leads outside " + generatedName}},
      {"textures/across.png", "", {"'textures/across.png' is a link that leads outside content/"}},
      {"../generated/textures/made.png", "", {"is not a path inside content/"}},
      {"", "Linked", {(generated / "scenes/Linked.json").string() + ": is a link that leads outside"}},
      {"", "Broken", {(generated / "scenes/Broken.json").string() + ": not valid JSON"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture + c.scene);
    std::string name = c.scene;
    if (name.empty()) {
      name = "Uses";
      write(content / "scenes/Uses.json", scene("content", c.picture));
    }
    const std::string message = load(name);
    for (const auto& part : c.parts) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
  EXPECT_EQ(engine.roots().size(), 0u);
}

}  // namespace
}  // namespace stuntline
