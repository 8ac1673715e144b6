// Pointer dispatch: what a press reaches, the selected object, and bound handlers.
#include <filesystem>
#include <fstream>

#include "platform/scene/Content.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "testing/InterfaceFixture.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/UiModule.hpp"

namespace stuntline {
namespace {

// Stands for a menu controller whose handlers tell controls apart by the selected name.
class Menu : public Component {
 public:
  static constexpr std::string_view kTypeName = "Menu";
  static void describe(FieldList<Menu>& f) {
    // The scene file binds by these strings, so a handler renamed here must be renamed in the JSON
    // of the first test too.
    f.handler("OnLevelSelect", &Menu::OnLevelSelect)
        .handler("OnDown", &Menu::OnDown)
        .handler("OnUp", &Menu::OnUp);
  }
  void OnLevelSelect() { log += "select:" + selected() + ";"; }
  void OnDown() { log += "down:" + selected() + ";"; }
  void OnUp() { log += "up:" + selected() + ";"; }
  // Reads the selection at the moment the handler runs and dereferences it unchecked, so a control
  // must already be selected by then.
  std::string selected() { return engine().service<InterfaceService>()->selectedObject()->name(); }
  std::string log;
};

class EventSystemTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's scene folder.
    root_ = std::filesystem::temp_directory_path() / ("ui-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "scenes");
    // Both registrations come before a test builds its scene, because the scene file names its
    // components by type.
    registerInterfaceTypes(registry_);
    registry_.add<Menu>();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  ComponentRegistry registry_;
  std::filesystem::path root_;
};

TEST_F(EventSystemTest, BoundHandlersRunWithThePressedControlSelected) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before buildScene("Menu") reads scenes/Menu.json.
  std::ofstream(root_ / "scenes" / "Menu.json") << R"({ "objects": [ { "name": "MainParent",
    "components": [ { "type": "Canvas" }, { "type": "Menu" } ],
    "children": [
      { "name": "Level1", "position": [200, 500, 0], "components": [ { "type": "Button", "size": [100, 100],
        "onClick": { "object": "MainParent", "type": "Menu", "handler": "OnLevelSelect" } } ] },
      { "name": "Level2", "position": [400, 500, 0], "components": [ { "type": "Button", "size": [100, 100],
        "onClick": { "object": "MainParent", "type": "Menu", "handler": "OnLevelSelect" } } ] },
      { "name": "Accelerate", "position": [1700, 200, 0], "components": [ { "type": "Button", "size": [200, 200],
        "onPointerDown": { "object": "MainParent", "type": "Menu", "handler": "OnDown" },
        "onPointerUp": { "object": "MainParent", "type": "Menu", "handler": "OnUp" } } ] } ] } ] })";
  Content content(engine_, registry_, root_);
  content.buildScene("Menu");
  Menu& menu = *engine_.findByName("MainParent")->getComponent<Menu>();

  // Positions are centres: Level2 covers x 350 to 450, and the next tap is 20 above the centre of
  // Level1, still inside its 450 to 550. Tapping in the reverse of scene order shows that the name
  // comes from the press.
  tap({400, 500});
  tap({200, 520});
  EXPECT_EQ(menu.log, "select:Level2;select:Level1;");

  menu.log.clear();
  input_.fingerDown(0, {1700, 200});
  frames(3);
  EXPECT_EQ(menu.log, "down:Accelerate;") << "held: no pointer up yet";
  input_.fingerDown(1, {400, 500});  // a second finger taps a level meanwhile
  frames();
  input_.fingerUp(1);
  // Both fingers lift before the next frame. The expected log has the pad's pointer-up ahead of
  // the level's click, although finger 1 was lifted first.
  input_.fingerUp(0);
  frames(2);
  EXPECT_EQ(menu.log, "down:Accelerate;up:Level2;select:Level2;")
      << "the pointer-up handler sees the last control pressed";

  tap({1000, 900});  // nothing there: the last control pressed stays selected
  EXPECT_EQ(selectedName(), "Level2");
}

TEST_F(EventSystemTest, PressesReachTheTopmostLiveInteractableControl) {
  int clicks = 0;
  auto& below = place<Button>("Below", {500, 500}, {300, 300});
  // The binding is made in code instead of by a scene file. The lambda holds a reference to the
  // local counter, so no press may be dispatched after the test body ends.
  below.onClick.calls.push_back({below.handle(), "Button", "count", [&](Component&) { ++clicks; }});
  // The label is the button's child and covers it exactly, so the tap meets the label first.
  auto& label = place<TextLabel>("Label", {500, 500}, {300, 300}, &below.object());
  label.text = "Go";
  frames();
  tap({500, 500});
  EXPECT_EQ(clicks, 1) << "a label passes its press to the button it sits on";

  auto& cover = place<Image>("Cover", {500, 500}, {100, 100});
  frames();
  tap({500, 500});
  EXPECT_EQ(clicks, 1) << "an image on top takes the press";
  cover.object().setActive(false);
  tap({500, 500});
  EXPECT_EQ(clicks, 2) << "an inactive widget is not hit";

  auto& locked = place<Button>("Locked", {500, 500}, {100, 100});
  locked.interactable = false;
  frames();  // presses hit what has been drawn
  tap({500, 500});
  EXPECT_EQ(clicks, 2) << "a locked button blocks but does nothing";
  // The press on the locked button did not move the selection either.
  EXPECT_EQ(selectedName(), "Below");
  locked.object().setActive(false);

  // With the locked button inactive, this press lands on Below, which spans 350 to 650 both ways.
  // A second fingerDown with the same id moves that finger, here to a point outside the button.
  input_.fingerDown(0, {500, 500});
  frames();
  input_.fingerDown(0, {900, 900});  // slides off before lifting
  frames();
  input_.fingerUp(0);
  frames();
  EXPECT_EQ(clicks, 2) << "no click when the finger leaves the control";
}

TEST_F(EventSystemTest, ToggleFlipsOnClickAndKeysPressNamedButtons) {
  auto& toggle = place<Toggle>("Sound", {100, 100}, {50, 50});
  int changes = 0;
  toggle.onChange.calls.push_back({toggle.handle(), "Toggle", "count", [&](Component&) { ++changes; }});
  frames();
  tap({100, 100});
  EXPECT_TRUE(toggle.isOn);
  // The tap already turned the toggle on and made the one call counted below.
  toggle.setOn(true);  // no change, no call
  EXPECT_EQ(changes, 1);

  auto& left = place<Button>("Left", {100, 300}, {80, 80});
  left.shortcutKey = "Left";
  std::string log;
  left.onPointerDown.calls.push_back({left.handle(), "Button", "d", [&](Component&) { log += "down;"; }});
  left.onPointerUp.calls.push_back({left.handle(), "Button", "u", [&](Component&) { log += "up;"; }});
  frames();
  // This code is the key that the shortcut name "Left" stands for. It is held for two frames, yet
  // the log must show a single down.
  input_.keyPress(276);
  frames(2);
  EXPECT_TRUE(left.pressed());
  input_.keyRelease(276);
  frames();
  EXPECT_EQ(log, "down;up;");
  // A press by key selects the button just as a finger does.
  EXPECT_EQ(selectedName(), "Left");
}

TEST_F(EventSystemTest, CanvasScalesTheLayoutToTheScreen) {
  auto canvas = engine_.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto& play = place<Button>("Play", {960, 540}, {200, 100}, canvas.get());
  play.object().transform().setLocalPosition({960, 540, 0});
  // The layout halves on this screen: centre (960, 540) becomes (480, 270) and size 200 by 100
  // becomes 100 by 50, giving x 430 to 530 and y 245 to 295.
  input_.setScreenSize(960, 540);
  frames();
  EXPECT_EQ(play.screenRect().center(), Vec2(480, 270));
  EXPECT_EQ(play.screenRect().size(), Vec2(100, 50));
  EXPECT_EQ(ui_.controlAt(engine_, {520, 290}), &play);
  // This point is 10 pixels past the scaled right edge, but an unscaled 200-wide button would
  // still contain it, so hits must use the scaled rectangle.
  EXPECT_EQ(ui_.controlAt(engine_, {540, 270}), nullptr);

  const DrawList& list = ui_.drawList();
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0].min, Vec2(430, 245));
  EXPECT_EQ(list.items[0].max, Vec2(530, 295));
}

TEST_F(EventSystemTest, ARootCanvasOfHigherSortOrderIsDrawnAndPressedOverTheOthers) {
  // An overlay made first, and a page made after it (as a page made afresh later would be).
  auto overlay = engine_.createObject("Overlay");
  overlay->addComponent<Canvas>()->sortOrder = 10;
  // Both buttons share a centre and this one spans 300 to 700, so it hides the whole of Below at
  // 400 to 600.
  auto& cover = place<Button>("Cover", {500, 500}, {400, 400}, overlay.get());
  int covers = 0;
  cover.onClick.calls.push_back({cover.handle(), "Button", "count", [&](Component&) { ++covers; }});
  auto page = engine_.createObject("Page");
  page->addComponent<Canvas>();
  auto& below = place<Button>("Below", {500, 500}, {200, 200}, page.get());
  int belows = 0;
  below.onClick.calls.push_back({below.handle(), "Button", "count", [&](Component&) { ++belows; }});
  frames();
  tap({500, 500});
  EXPECT_EQ(covers, 1) << "the overlay takes the press, though the page came later";
  EXPECT_EQ(belows, 0);
  const DrawList& list = ui_.drawList();
  ASSERT_EQ(list.items.size(), 2u);
  // The two items are told apart by size alone: 400 is the cover, 200 the page's button.
  EXPECT_EQ(list.items.back().max - list.items.back().min, Vec2(400, 400)) << "the overlay is drawn last";

  overlay->setActive(false);
  tap({500, 500});
  EXPECT_EQ(belows, 1) << "with the overlay gone, the page answers";
  overlay->setActive(true);
  // This ties the two canvases, and the frame that follows draws them in the new order before the
  // tap.
  overlay->getComponent<Canvas>()->sortOrder = 0;
  frames();
  tap({500, 500});
  EXPECT_EQ(belows, 2) << "at the same order the later tree is on top";
}

}  // namespace
}  // namespace stuntline
