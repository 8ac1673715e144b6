// Handler bindings in layout files: resolved and checked when the file loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Engine.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline {
namespace {

// These tests write a scene in which a button's onPress field holds the binding under test, then
// build it with Content. Menu publishes its methods under names that files can use, and Pressable
// holds the binding that refers to them by object path, component type and handler name. A good
// binding is invoked and Menu's record is read back; a bad one must fail during the build, with a
// message that says where it stands.
class Menu : public Component {
 public:
  static constexpr std::string_view kTypeName = "Menu";
  static void describe(FieldList<Menu>& f) {
    // Files can bind only the names given here; "OnFly" is refused because it is not among them.
    f.handler("OnPlay", &Menu::OnPlay).handler("OnBack", &Menu::OnBack);
  }
  // Appending, rather than setting a flag, lets one string show both which handlers ran and in
  // what order.
  void OnPlay() { calls += "play;"; }
  void OnBack() { calls += "back;"; }
  std::string calls;
};

class Pressable : public Component {
 public:
  static constexpr std::string_view kTypeName = "Pressable";
  // A binding is described like any other field, so its faults are reported under the key
  // "onPress".
  static void describe(FieldList<Pressable>& f) { f.field("onPress", &Pressable::onPress); }
  HandlerBinding onPress;
};

class HandlerBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("binding-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "scenes");
    registry_.add<Menu>().add<Pressable>();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A scene whose button "Root/Play" binds `binding`.
  void writeScene(const std::string& binding) {
    // The binding goes in as raw JSON, so a case can supply an object, an array or a bare string.
    std::ofstream(root_ / "scenes" / "S.json") << R"({ "objects": [ { "name": "Root",
        "components": [ { "type": "Menu" } ],
        "children": [ { "name": "Play", "components": [ { "type": "Pressable", "onPress": )"
                                               << binding << R"( } ] } ] } ] })";
  }

  Engine engine_;
  ComponentRegistry registry_;
  // Set in SetUp, after the members are constructed, so each test builds its own Content once the
  // folder is known.
  std::filesystem::path root_;
};

TEST_F(HandlerBindingTest, BoundCallsRunInOrderOnTheNamedComponent) {
  writeScene(R"([ { "object": "Root", "type": "Menu", "handler": "OnPlay" },
                  { "object": "Root", "type": "Menu", "handler": "OnBack" } ])");
  Content content(engine_, registry_, root_);
  content.buildScene("S");
  auto play = engine_.findByPath("Root/Play")->getComponent<Pressable>();
  // The array form gives one call for each entry, kept in file order.
  ASSERT_EQ(play->onPress.calls.size(), 2u);
  play->onPress.invoke();
  EXPECT_EQ(engine_.findByName("Root")->getComponent<Menu>()->calls, "play;back;");
}

TEST_F(HandlerBindingTest, FaultsNameFileObjectAndField) {
  struct Case {
    std::string binding, message;
  };
  const Case cases[] = {
      {R"({ "object": "Nowhere", "type": "Menu", "handler": "OnPlay" })", "no object at path 'Nowhere'"},
      {R"({ "object": "Root/Play", "type": "Menu", "handler": "OnPlay" })", "object 'Root/Play' has no Menu"},
      {R"({ "object": "Root", "type": "Menu", "handler": "OnFly" })", "Menu has no handler 'OnFly'"},
      {R"({ "object": "Root", "type": "Rocket", "handler": "OnPlay" })", "unknown component type 'Rocket'"},
      {R"({ "object": "Root", "type": "Menu" })", "a binding needs a string \"handler\""},
      {R"("Root")", "expected a binding"},
  };
  for (const auto& c : cases) {
    writeScene(c.binding);
    Content content(engine_, registry_, root_);
    try {
      content.buildScene("S");
      // Reached only when the build did not throw, which means a bad binding was accepted.
      ADD_FAILURE() << "loaded: " << c.binding;
    } catch (const SceneLoadError& e) {
      const std::string what = e.what();
      // The message points at the button that holds the binding, even when the fault lies in the
      // object it names, such as "Nowhere".
      EXPECT_NE(what.find("content/scenes/S.json: object 'Root/Play', field 'onPress'"), std::string::npos)
          << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    // All cases share one engine, so a leftover Root would still be there when the next case
    // builds its own.
    EXPECT_TRUE(engine_.roots().empty()) << "a failed load leaves nothing";
  }
}

}  // namespace
}  // namespace stuntline
