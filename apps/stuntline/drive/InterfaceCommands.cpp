/*
 * Registers script commands that press controls, feed in keys, touches and device state, and
 * compare what the widgets show with what the script expects. Handlers resolve their service and
 * object through small helpers, then pass on the input or compare state. A malformed or impossible
 * request is raised as a script error, while a game state that differs from what was asked is an
 * expectation failure, so the two end in different exit statuses. In the expect commands args[0]
 * is the word after expect, so the object is args[1].
 */
#include "drive/InterfaceCommands.hpp"

#include <cmath>
#include <sstream>

#include "drive/DriveRunner.hpp"
#include "platform/input/InputService.hpp"
#include "platform/input/ScriptedInput.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextInputField.hpp"
#include "platform/ui/TextLabel.hpp"
#include "platform/ui/Toggle.hpp"

namespace stuntline {

namespace {

InputService& input(DriveRunner& r, const DriveCommand& c) {
  auto* s = r.engine().service<InputService>();
  if (!s) r.scriptError(c, "this game has no input service");
  return *s;
}

InterfaceService& ui(DriveRunner& r, const DriveCommand& c) {
  auto* s = r.engine().service<InterfaceService>();
  if (!s) r.scriptError(c, "this game has no interface");
  return *s;
}

// Default stream formatting keeps six significant digits and drops trailing zeros: 1e-4 prints as
// 0.0001 and 0.30000001 as 0.3. With a very small tolerance a failure message can therefore show
// two numbers that look equal.
std::string number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The control on the named object, checked to be pressable when `pressable`.
Control& control(DriveRunner& r, const DriveCommand& c, bool pressable) {
  SceneObject& o = r.object(c, c.args[0]);
  auto h = o.getComponent<Control>();
  if (!h)
    r.scriptError(
        c, "'" + o.path() +
               "' is not a control (no button, toggle, slider, scrollbar, scroll view or text input field)");
  // A missing control is the script's mistake; from here on the control exists but the game does
  // not let it be pressed, which counts as a failed expectation. The tests go from hierarchy to
  // component to interactable, and the message names the first obstacle met.
  if (pressable) {
    if (!o.activeInHierarchy())
      r.expectationFailed(c,
                          "expected '" + o.path() + "' to be pressable, but it is not active in hierarchy");
    if (!h->enabled())
      r.expectationFailed(c, "expected '" + o.path() + "' to be pressable, but its " +
                                 std::string(h->typeName()) + " is disabled");
    if (!h->interactable)
      r.expectationFailed(c, "expected '" + o.path() + "' to be pressable, but it is not interactable");
  }
  return *h;
}

// act picks the tapKey, holdKey or releaseKey member, so the three key commands share one check of
// the name: a false result is reported as an unknown key. The ScriptedInput object lasts for one
// command, so a key held across commands cannot be remembered in it.
void keyCommand(DriveRunner& r, const DriveCommand& c, bool (ScriptedInput::*act)(std::string_view)) {
  ScriptedInput scripted(input(r, c));
  if (!(scripted.*act)(c.args[0]))
    r.scriptError(c,
                  "unknown key " + quotedWord(c.args[0]) +
                      " (Escape, Space, Left, Right, Up, Down, JoystickButton1, JoystickButton2, letters)");
}

int fingerId(DriveRunner& r, const DriveCommand& c) {
  const long id = r.integer(c, 0);
  // Checked as a long before the narrowing cast, so a huge number is refused instead of wrapping
  // into a valid id.
  if (id < 0 || id > 1000) r.scriptError(c, "a finger id is a whole number from 0 to 1000");
  return static_cast<int>(id);
}

// Only the two exact words are accepted; anything else is a script error, so a typo such as ture
// cannot pass as false.
bool flag(DriveRunner& r, const DriveCommand& c, std::size_t arg, const char* yes, const char* no) {
  if (c.args[arg] == yes) return true;
  if (c.args[arg] == no) return false;
  r.scriptError(c, "expected " + std::string(yes) + " or " + no + ", not " + quotedWord(c.args[arg]));
}

}  // namespace

void addInterfaceCommands(DriveRunner& runner) {
  // The click is queued before the frame is run, so the following command sees the game after that
  // frame. A control that is hidden, disabled or not interactable fails before anything is queued.
  runner.addCommand("click", {1, 1, "click OBJECT", [](DriveRunner& r, const DriveCommand& c) {
                                ui(r, c).queueClick(control(r, c, true));
                                r.runFrames(1);
                              }});
  runner.addCommand("down", {1, 1, "down OBJECT", [](DriveRunner& r, const DriveCommand& c) {
                               ui(r, c).queuePress(control(r, c, true));
                               r.runFrames(1);
                             }});
  runner.addCommand("up", {1, 1, "up OBJECT", [](DriveRunner& r, const DriveCommand& c) {
                             // No pressable check here: a control that was hidden or disabled
                             // after its press must still be releasable.
                             ui(r, c).queueRelease(control(r, c, false));
                             r.runFrames(1);
                           }});
  // The key, touch and device handlers do not call runFrames themselves, unlike click, down and
  // up, so a script has to run frames with a later command.
  runner.addCommand("key", {1, 1, "key NAME", [](DriveRunner& r, const DriveCommand& c) {
                              keyCommand(r, c, &ScriptedInput::tapKey);
                            }});
  runner.addCommand("hold", {1, 1, "hold NAME", [](DriveRunner& r, const DriveCommand& c) {
                               keyCommand(r, c, &ScriptedInput::holdKey);
                             }});
  runner.addCommand("release", {1, 1, "release NAME", [](DriveRunner& r, const DriveCommand& c) {
                                  keyCommand(r, c, &ScriptedInput::releaseKey);
                                }});
  runner.addCommand("touch", {3, 3, "touch ID X Y", [](DriveRunner& r, const DriveCommand& c) {
                                const int id = fingerId(r, c);
                                ScriptedInput(input(r, c)).touch(id, {r.number(c, 1), r.number(c, 2)});
                              }});
  runner.addCommand("lift", {1, 1, "lift ID", [](DriveRunner& r, const DriveCommand& c) {
                               const int id = fingerId(r, c);
                               InputService& in = input(r, c);
                               if (!in.fingerIsDown(id))
                                 r.scriptError(c, "finger " + c.args[0] + " is not down");
                               ScriptedInput(in).lift(id);
                             }});
  runner.addCommand("tilt",
                    {3, 3, "tilt X Y Z", [](DriveRunner& r, const DriveCommand& c) {
                       ScriptedInput(input(r, c)).tilt({r.number(c, 0), r.number(c, 1), r.number(c, 2)});
                     }});
  runner.addCommand("orientation", {1, 1, "orientation landscape-left|landscape-right|portrait",
                                    [](DriveRunner& r, const DriveCommand& c) {
                                      if (!ScriptedInput(input(r, c)).orient(c.args[0]))
                                        r.scriptError(c, "unknown orientation " + quotedWord(c.args[0]) +
                                                             " (landscape-left, landscape-right, portrait)");
                                    }});
  runner.addCommand("screen", {2, 2, "screen W H", [](DriveRunner& r, const DriveCommand& c) {
                                 const long w = r.integer(c, 0), h = r.integer(c, 1);
                                 if (w < 1 || h < 1 || w > 16384 || h > 16384)
                                   r.scriptError(c, "a screen size is 1 to 16384 pixels each way");
                                 ScriptedInput(input(r, c)).screen(static_cast<int>(w), static_cast<int>(h));
                               }});
  runner.addCommand("type", {2, 2, "type OBJECT TEXT", [](DriveRunner& r, const DriveCommand& c) {
                               SceneObject& o = r.object(c, c.args[0]);
                               auto field = o.getComponent<TextInputField>();
                               if (!field) r.scriptError(c, "'" + o.path() + "' is not a text input field");
                               if (!field->isLive() || !field->interactable)
                                 r.expectationFailed(
                                     c, "expected the text input field '" + o.path() +
                                            "' to take typing, but it is not active or not interactable");
                               r.engine().guarded(*field, "typing", [&] { field->typeAll(c.args[1]); });
                             }});

  runner.addCommand("expect text",
                    {3, 3, "expect text OBJECT TEXT", [](DriveRunner& r, const DriveCommand& c) {
                       SceneObject& o = r.object(c, c.args[1]);
                       // A label is looked for first, so on an object with both a label and a
                       // field the field's text is not compared.
                       std::string text;
                       if (auto label = o.getComponent<TextLabel>())
                         text = label->text;
                       else if (auto field = o.getComponent<TextInputField>())
                         text = field->text;
                       else
                         r.scriptError(c, "'" + o.path() + "' has no text label or text input field");
                       // The comparison is exact: case and spaces count, and a two-line label is
                       // written with \n inside quotes, which the parser turns into a line break.
                       if (text != c.args[2])
                         r.expectationFailed(c, "expected the text of '" + o.path() + "' to be \"" +
                                                    c.args[2] + "\", found \"" + text + "\"");
                     }});
  runner.addCommand("expect active",
                    {3, 3, "expect active OBJECT true|false", [](DriveRunner& r, const DriveCommand& c) {
                       const bool want = flag(r, c, 2, "true", "false");
                       SceneObject& o = r.object(c, c.args[1]);
                       if (o.activeInHierarchy() != want)
                         r.expectationFailed(c, "expected '" + o.path() + "' active in hierarchy = " +
                                                    c.args[2] + ", found " + (want ? "false" : "true"));
                     }});
  runner.addCommand("expect value",
                    {3, 4, "expect value OBJECT NUMBER [TOL]", [](DriveRunner& r, const DriveCommand& c) {
                       SceneObject& o = r.object(c, c.args[1]);
                       const double want = r.number(c, 2);
                       // args counts the word value too, so a tolerance is present only when there
                       // are four arguments. With the default, a wanted 0.5 accepts 0.50005 (off
                       // by 0.00005) and refuses 0.5002 (off by 0.0002).
                       const double tol = c.args.size() > 3 ? r.number(c, 3) : 1e-4;
                       double found = 0;
                       if (auto s = o.getComponent<Slider>())
                         found = s->value();
                       else if (auto b = o.getComponent<Scrollbar>())
                         found = b->value();
                       else if (auto t = o.getComponent<Toggle>())
                         found = t->isOn ? 1 : 0;  // a toggle reads 1 when on
                       else
                         r.scriptError(c, "'" + o.path() + "' has no slider, scrollbar or toggle");
                       if (std::abs(found - want) > tol)
                         r.expectationFailed(c, "expected the value of '" + o.path() + "' to be " +
                                                    c.args[2] + " (within " + number(tol) + "), found " +
                                                    number(found));
                     }});
  runner.addCommand("until",
                    {2, 3, "until OBJECT active|inactive [S]", [](DriveRunner& r, const DriveCommand& c) {
                       const bool want = flag(r, c, 1, "active", "inactive");
                       const double timeout = c.args.size() > 2 ? r.number(c, 2) : 30.0;
                       // Without this a misspelt name would only show after the whole timeout,
                       // since the test below treats a missing object as not done yet.
                       r.object(c, c.args[0]);  // a script error if no such object at all
                       r.runUntil(
                           c,
                           [&] {
                             // Looked up again on each test, because the object may be destroyed
                             // or created while frames run. A missing object satisfies neither
                             // word: inactive needs an object that exists and is inactive.
                             auto h = r.findObject(c.args[0]);
                             return h && h->activeInHierarchy() == want;
                           },
                           timeout, c.args[0] + " " + c.args[1]);
                     }});

  // The extension is stored inside the runner that it captures by reference, so that runner must
  // stay where it is while dumps are made.
  runner.addDumpExtension([&runner](SceneObject& o, nlohmann::json& j) {
    auto* service = runner.engine().service<InterfaceService>();
    // Written only when true, so a dump entry without selected means not selected or no interface
    // service; a missing service is tolerated here instead of raised as an error.
    if (service && service->selectedObject().refersTo(&o)) j["selected"] = true;
    for (const auto& comp : o.components()) {
      Component* c = comp.get();
      // Separate ifs, not a chain: a slider that is also a Control gets both value and
      // interactable. When two components write the same key, the later one in component order
      // replaces the earlier.
      if (auto* label = dynamic_cast<TextLabel*>(c)) j["text"] = label->text;
      if (auto* field = dynamic_cast<TextInputField*>(c)) j["text"] = field->text;
      if (auto* slider = dynamic_cast<Slider*>(c)) j["value"] = slider->value();
      if (auto* bar = dynamic_cast<Scrollbar*>(c)) j["value"] = bar->value();
      if (auto* toggle = dynamic_cast<Toggle*>(c)) j["isOn"] = toggle->isOn;
      if (auto* control = dynamic_cast<Control*>(c)) j["interactable"] = control->interactable;
    }
  });
}

}  // namespace stuntline
