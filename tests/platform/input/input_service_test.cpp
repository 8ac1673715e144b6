// The frame's input snapshot: touch phases, keys, orientation, and what SDL events give.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/Engine.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/ScriptedInput.hpp"

namespace stuntline {
namespace {

class InputServiceTest : public ::testing::Test {
 protected:
  // Runs the input phase alone, not a whole engine frame. What a test feeds in between two calls
  // shows up in the snapshot of the second.
  void frame() { input_.inputPhase(engine_); }
  // Phases in the order of touches(), as plain numbers, so one comparison checks both how many
  // fingers there are and what each does.
  std::vector<int> phases() const {
    std::vector<int> out;
    for (const auto& t : input_.touches()) out.push_back(static_cast<int>(t.phase));
    return out;
  }
  Engine engine_;
  InputService input_;
};

TEST_F(InputServiceTest, TouchPhasesFollowTheFinger) {
  input_.fingerDown(0, {100, 200});
  frame();
  EXPECT_EQ(phases(), std::vector<int>{0});  // began
  frame();
  EXPECT_EQ(phases(), std::vector<int>{2});  // stationary
  // A second fingerDown for a finger already on the screen is a move, not a new touch; its delta
  // is 130 - 100 = 30 across and 0 up.
  input_.fingerDown(0, {130, 200});
  frame();
  EXPECT_EQ(phases(), std::vector<int>{1});  // moved
  EXPECT_EQ(input_.touches()[0].deltaPosition, Vec2(30, 0));
  input_.fingerDown(1, {900, 10});
  // An ended touch stays in the list for one more frame, ahead of the new finger, so that the game
  // can see it end. Only finger 1 is left in the frame after.
  input_.fingerUp(0);
  frame();
  EXPECT_EQ(phases(), (std::vector<int>{3, 0}));  // ended, and the new finger began
  frame();
  ASSERT_EQ(phases(), std::vector<int>{2});
  EXPECT_EQ(input_.touches()[0].id, 1);
  // The second argument turns the end into a cancel, phase 4 in place of 3.
  input_.fingerUp(1, true);
  frame();
  EXPECT_EQ(phases(), std::vector<int>{4});  // cancelled
  frame();
  EXPECT_TRUE(input_.touches().empty());
}

TEST_F(InputServiceTest, ATapBetweenTwoFramesShowsItsPressFirst) {
  input_.fingerDown(3, {5, 5});
  // Press and release both arrive before a frame. Taken together they would leave nothing to see,
  // so the release is held back and shows a frame later.
  input_.fingerUp(3);
  frame();
  EXPECT_EQ(phases(), std::vector<int>{0});
  frame();
  EXPECT_EQ(phases(), std::vector<int>{3});

  // Keys follow the same rule: pressed in the first frame, released in the second, nothing in the
  // third. The tap is kept by the input service, as the scripted input is gone after this
  // statement.
  ScriptedInput(input_).tapKey("Escape");
  frame();
  EXPECT_TRUE(input_.keyDown(27));
  EXPECT_TRUE(input_.key(27));
  EXPECT_FALSE(input_.keyUp(27));
  frame();
  EXPECT_FALSE(input_.keyDown(27));
  EXPECT_FALSE(input_.key(27));
  EXPECT_TRUE(input_.keyUp(27));
  frame();
  EXPECT_FALSE(input_.keyUp(27));
}

TEST_F(InputServiceTest, HeldKeysStayHeldUntilReleased) {
  ScriptedInput scripted(input_);
  ASSERT_TRUE(scripted.holdKey("JoystickButton2"));
  frame();
  EXPECT_TRUE(input_.keyDown(352));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(input_.key(352));
  EXPECT_FALSE(input_.keyDown(352));
  scripted.releaseKey("JoystickButton2");
  frame();
  EXPECT_TRUE(input_.keyUp(352));
  EXPECT_FALSE(input_.key(352));
  // A name that is no known key is refused by the return value, which lets a script report its own
  // typing error.
  EXPECT_FALSE(scripted.holdKey("Joystick"));
  EXPECT_FALSE(scripted.tapKey("F13"));
}

TEST_F(InputServiceTest, MultiTouchOffReportsOnlyTheFirstFinger) {
  input_.setMultiTouchEnabled(false);
  input_.fingerDown(0, {1, 1});
  input_.fingerDown(1, {2, 2});
  frame();
  ASSERT_EQ(input_.touches().size(), 1u);
  EXPECT_EQ(input_.touches()[0].id, 0);
  // The second finger was tracked all along and only left out of the report: it appears without
  // being put down again.
  input_.setMultiTouchEnabled(true);
  frame();
  EXPECT_EQ(input_.touches().size(), 2u);
}

TEST_F(InputServiceTest, OrientationTiltAndScreenTakeEffectNextFrame) {
  EXPECT_EQ(static_cast<int>(input_.orientation()), 3);  // landscape left until told otherwise
  ScriptedInput scripted(input_);
  struct Case {
    const char* name;
    int value;
  };
  // Starts with a value other than the default 3, so that each step is a real change, and ends by
  // going back to it.
  for (const Case c : {Case{"landscape-right", 4}, Case{"portrait", 1}, Case{"landscape-left", 3}}) {
    ASSERT_TRUE(scripted.orient(c.name));
    frame();
    EXPECT_EQ(static_cast<int>(input_.orientation()), c.value) << c.name;
  }
  EXPECT_FALSE(scripted.orient("upside-down"));
  scripted.tilt({-0.4f, 0.1f, -0.9f});
  scripted.screen(1280, 720);
  // The old width still holds here. A change of size in the middle of a frame would give its
  // readers two different screens.
  EXPECT_EQ(input_.screenWidth(), 1920);
  frame();
  EXPECT_EQ(input_.acceleration(), Vec3(-0.4f, 0.1f, -0.9f));
  EXPECT_EQ(input_.screenWidth(), 1280);
  EXPECT_EQ(input_.screenHeight(), 720);
}

// SDL events as the window's pump hands them over (no device needed).
SDL_Event controllerButton(SDL_JoystickID which, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = which;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

TEST_F(InputServiceTest, ControllerButtonsGiveJoystickOneCodes) {
  input_.handleSdlEvent(controllerButton(7, SDL_CONTROLLER_BUTTON_B, true));
  input_.handleSdlEvent(controllerButton(7, SDL_CONTROLLER_BUTTON_X, true));
  // The pad with id 7 was heard first and is joystick 1, whose codes are 350 plus the button: B is
  // 351, X is 352. Pad 9 adds nothing to those, yet its A counts for 330.
  input_.handleSdlEvent(controllerButton(9, SDL_CONTROLLER_BUTTON_A, true));  // a second pad
  frame();
  EXPECT_TRUE(input_.key(351));  // brake
  EXPECT_TRUE(input_.key(352));  // throttle
  EXPECT_FALSE(input_.key(350)) << "only the first controller is joystick 1";
  EXPECT_TRUE(input_.key(330)) << "any joystick's button 0";
  input_.handleSdlEvent(controllerButton(7, SDL_CONTROLLER_BUTTON_B, false));
  frame();
  EXPECT_TRUE(input_.keyUp(351));
  EXPECT_TRUE(input_.key(352));

  SDL_Event trigger{};
  trigger.type = SDL_CONTROLLERAXISMOTION;
  trigger.caxis.which = 7;
  trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
  // Near the end of the axis, which goes up to 32767. B was released above, so 351 is up and the
  // trigger can give a fresh keyDown for the same code.
  trigger.caxis.value = 30000;
  input_.handleSdlEvent(trigger);
  frame();
  EXPECT_TRUE(input_.keyDown(351)) << "the left trigger brakes";
}

TEST_F(InputServiceTest, SdlMouseKeysAndArrowTilt) {
  // The window size is sent first because the touch needs it: SDL counts y from the top, the game
  // from the bottom, so 50 becomes 600 - 50 = 550.
  SDL_Event size{};
  size.type = SDL_WINDOWEVENT;
  size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  size.window.data1 = 800;
  size.window.data2 = 600;
  input_.handleSdlEvent(size);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 100;
  press.button.y = 50;  // from the top
  input_.handleSdlEvent(press);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LEFT;
  input_.handleSdlEvent(key);
  frame();
  ASSERT_EQ(input_.touches().size(), 1u);
  EXPECT_EQ(input_.touches()[0].position, Vec2(100, 550)) << "y up from the bottom";
  EXPECT_EQ(input_.screenWidth(), 800);
  EXPECT_TRUE(input_.key(276));
  EXPECT_LT(input_.acceleration().x, -0.25f) << "no accelerometer: the left arrow tilts left";
  // The same event is sent again as a release; its key symbol is still the left arrow, and the
  // tilt goes back to exactly 0.
  key.type = SDL_KEYUP;
  input_.handleSdlEvent(key);
  frame();
  EXPECT_EQ(input_.acceleration().x, 0.0f);

  SDL_Event orient{};
  orient.type = SDL_DISPLAYEVENT;
  orient.display.event = SDL_DISPLAYEVENT_ORIENTATION;
  // SDL's flipped landscape gives 4, the same value as the scripted "landscape-right".
  orient.display.data1 = SDL_ORIENTATION_LANDSCAPE_FLIPPED;
  input_.handleSdlEvent(orient);
  frame();
  EXPECT_EQ(static_cast<int>(input_.orientation()), 4);
}

TEST_F(InputServiceTest, AKeyPressTakenIsGoneForTheRestOfTheFrameOnly) {
  ScriptedInput(input_).tapKey("Escape");
  frame();
  // Taking the press clears only keyDown, so one reader can use it up, such as a dialog closed by
  // Escape, while the held state and the later keyUp carry on as usual.
  EXPECT_TRUE(input_.takeKeyDown(27));
  EXPECT_FALSE(input_.keyDown(27)) << "whatever reads the key later in the frame";
  EXPECT_FALSE(input_.takeKeyDown(27)) << "taken once";
  EXPECT_TRUE(input_.key(27)) << "still held";
  frame();
  EXPECT_TRUE(input_.keyUp(27));
  EXPECT_FALSE(input_.takeKeyDown(27));
  // Being taken marks that one press, not the key: a new tap is reported again.
  ScriptedInput(input_).tapKey("Escape");
  frame();
  EXPECT_TRUE(input_.keyDown(27)) << "the next press is seen again";
}

}  // namespace
}  // namespace stuntline
