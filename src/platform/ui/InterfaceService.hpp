// The interface's event system and painter. In the input phase it fits every canvas to
// the screen, then turns the frame's touches into pointer events: a press goes to the
// topmost live widget under the finger that takes presses, and from there to the nearest
// control on it or its ancestors; if that control is interactable it becomes the selected
// object and its pointer-down binding runs; on release its pointer-up binding runs, and if
// the finger is still over it, its click (button handler, toggle flip). Handlers therefore
// always run with the pressed control selected. Keys named by controls press them too,
// the wheel scrolls the scroll view under the pointer and typed text goes to the focused
// text field. Presses are tested against the layout of the last draw, which is what the
// player saw. In the draw phase it lays out again and fills the draw list, back to front
// in hierarchy order, the trees of root canvases with a higher sort order over the others.
// Install it after the input service and before the renderer.
#pragma once

#include <map>
#include <unordered_map>
#include <vector>

#include "core/Engine.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/DrawList.hpp"

namespace stuntline {

class Canvas;
class InputService;
class TextInputField;

class InterfaceService : public Service, public UiDrawSource {
 public:
  // The last control pressed (empty until one is, or once it is destroyed).
  Handle<SceneObject> selectedObject() const { return selected_; }
  void setSelectedObject(Handle<SceneObject> object) { selected_ = std::move(object); }
  Handle<TextInputField> focusedField() const { return focused_; }

  // Acting on a control wherever it is drawn (drive scripts, tests): queued for the next
  // input phase, where they run as a pointer on the control would.
  void queuePress(Control& control);
  void queueRelease(Control& control);
  void queueClick(Control& control);

  // The topmost live widget that takes presses at a pixel, or null (as laid out now).
  Widget* widgetAt(Engine& engine, Vec2 pixel);
  // The control a press at a pixel reaches, or null.
  Control* controlAt(Engine& engine, Vec2 pixel);

  // Live widgets and canvases announce themselves (Widget and Canvas do this).
  void enroll(Widget& widget);
  void withdraw(Widget& widget);
  void enroll(Canvas& canvas);
  void withdraw(Canvas& canvas);

  void inputPhase(Engine& engine) override;
  void drawPhase(Engine& engine) override;
  const DrawList& drawList() const override { return drawList_; }

  // Both phases' work without the rest of a frame (benchmarks).
  void layout(Engine& engine);

 private:
  struct Entry {
    Widget* widget;
    Control* control;  // the widget as a control, or null
    bool clips;        // a scroll view: clips what lies inside it
  };
  struct Enrolled {
    Canvas* canvas = nullptr;
    std::vector<Entry> widgets;  // in component order
  };
  struct Placed {
    Widget* widget;
    Control* control;
    WidgetPlace place;
    bool clipped;
    ScreenRect clip;
  };
  struct Pointer {
    Handle<Control> control;
    Vec2 travelled{0, 0};
    bool dragging = false;  // handed to a scroll view
  };
  enum class ActionKind { Press, Release, Click };
  struct Action {
    Handle<Control> control;
    ActionKind kind;
  };

  void collect(Engine& engine);
  Widget* hitWidget(Vec2 pixel) const;
  Control* hitControl(Vec2 pixel) const;
  void press(Engine& engine, Control& c, Vec2 pixel);
  void release(Engine& engine, Control& c, Vec2 pixel, bool click);
  void pointerEvents(Engine& engine, const InputService& input);
  void shortcutKeys(Engine& engine, const InputService& input);
  void typing(Engine& engine, const InputService& input);
  void run(Engine& engine, Component& c, const char* what, const std::function<void()>& f);

  std::unordered_map<SceneObject*, Enrolled> enrolled_;
  std::vector<Placed> placed_;  // live widgets, back to front, for this frame
  std::size_t lastPlaced_ = 0;
  bool drawn_ = false;
  std::vector<const SceneObject*> roots_;
  std::vector<const SceneObject*> walkOrder_;  // roots_ in drawing order, for this frame
  DrawList drawList_;
  Handle<SceneObject> selected_;
  Handle<TextInputField> focused_;
  std::map<int, Pointer> pointers_;            // by touch id
  std::map<int, Handle<Control>> keyPresses_;  // by key code
  std::vector<Action> actions_;
};

}  // namespace stuntline
