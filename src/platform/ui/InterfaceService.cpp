/*
 * Keeps a table of enrolled widgets and canvases by scene object, and flattens it into a list of
 * placed widgets ordered back to front. The draw phase paints from that list, and the input phase
 * searches it from the end to find what lies under a pointer. Touches come first, then the wheel,
 * shortcut keys, typed text and queued actions, and presses and lifts from these meet in press and
 * release. Handlers can destroy or hide controls, so state kept between frames refers to them by
 * handle and is tested again before use.
 */
#include "platform/ui/InterfaceService.hpp"

#include <algorithm>

#include "platform/input/InputService.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TextInputField.hpp"

namespace stuntline {

namespace {
// Pixels a finger may wander on a button before the press turns into a scroll.
constexpr float kDragThreshold = 12;

// Rectangles that do not overlap give an inverted result: x from 0 to 10 against 20 to 30 yields
// min 20 and max 10.
ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
  return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

// The first live control on the object or its nearest ancestor that has one.
Control* controlOn(SceneObject* o) {
  // Only liveness is tested, so a control that is not interactable is still returned. The caller
  // then refuses the press instead of letting it fall through to an ancestor.
  for (; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* control = dynamic_cast<Control*>(c.get()); control && control->isLive()) return control;
  return nullptr;
}
}  // namespace

void InterfaceService::enroll(Widget& widget) {
  // The lookup creates the record when needed, so a canvas and the widgets of one object share it
  // whichever enrolls first.
  Enrolled& e = enrolled_[&widget.object()];
  for (const Entry& x : e.widgets)
    if (x.widget == &widget) return;
  // The casts are done once here, so that collect does not repeat them for each layout.
  e.widgets.push_back(
      {&widget, dynamic_cast<Control*>(&widget), dynamic_cast<ScrollView*>(&widget) != nullptr});
  // Keep the object's component order, which is the drawing order.
  const auto& order = widget.object().components();
  auto index = [&](const Widget* w) {
    return std::find_if(order.begin(), order.end(), [&](const auto& c) { return c.get() == w; }) -
           order.begin();
  };
  std::sort(e.widgets.begin(), e.widgets.end(),
            [&](const Entry& l, const Entry& r) { return index(l.widget) < index(r.widget); });
}

void InterfaceService::withdraw(Widget& widget) {
  auto it = enrolled_.find(&widget.object());
  if (it == enrolled_.end()) return;
  std::erase_if(it->second.widgets, [&](const Entry& x) { return x.widget == &widget; });
  // A record with neither widgets nor canvas must go, because collect compares the number of
  // records with the number of objects it reached.
  if (it->second.widgets.empty() && !it->second.canvas) enrolled_.erase(it);
  // The placed list holds raw pointers and is used until the next layout, so the widget has to
  // leave it at once.
  std::erase_if(placed_, [&](const Placed& p) { return p.widget == &widget; });
}

void InterfaceService::enroll(Canvas& canvas) { enrolled_[&canvas.object()].canvas = &canvas; }

void InterfaceService::withdraw(Canvas& canvas) {
  auto it = enrolled_.find(&canvas.object());
  // Another canvas on the same object may have taken the slot since, and that one must stay.
  if (it == enrolled_.end() || it->second.canvas != &canvas) return;
  it->second.canvas = nullptr;
  if (it->second.widgets.empty()) enrolled_.erase(it);
}

void InterfaceService::collect(Engine& engine) {
  placed_.clear();
  // The size of the previous layout is a good guess for this one and spares regrowing the vector.
  placed_.reserve(lastPlaced_);
  if (enrolled_.empty()) return;
  const InputService* input = engine.service<InputService>();
  // Without an input service there is no screen size to ask for, so canvases are fitted to 1920 by
  // 1080.
  const int w = input ? input->screenWidth() : 1920, h = input ? input->screenHeight() : 1080;
  struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation = kIdentityRotation;
    Vec3 scale{1, 1, 1};
    bool rotated = false;
  };
  std::size_t visited = 0;  // enrolled objects reached
  // World poses are carried down the walk rather than asked of each transform.
  auto walk = [&](auto&& self, const SceneObject& o, const Pose& parent, bool clipped,
                  ScreenRect clip) -> void {
    // Stopping here leaves out the whole subtree, so nothing below an inactive or dying object is
    // drawn or hit.
    if (!o.activeInHierarchy() || o.markedForDestroy()) return;
    auto it = enrolled_.find(const_cast<SceneObject*>(&o));
    // Fitting comes before the transform is read below, so whatever it changes there counts in
    // this same walk.
    if (it != enrolled_.end() && it->second.canvas) it->second.canvas->fit(w, h);
    const Transform& t = o.transform();
    // With a parent at (100, 50) scaled by 2 and no rotation, a child at local (10, 0) lands at
    // (120, 50).
    Pose pose;
    // Interface objects are rarely turned: skip the rotation arithmetic for them.
    if (parent.rotated)
      pose.position = parent.position + parent.rotation * (parent.scale * t.localPosition());
    else
      pose.position = parent.position + parent.scale * t.localPosition();
    // Once one ancestor is turned, everything below it takes the full rotation path.
    pose.rotated = parent.rotated || t.localRotation() != kIdentityRotation;
    if (pose.rotated) pose.rotation = parent.rotation * t.localRotation();
    pose.scale = parent.scale * t.localScale();
    if (it != enrolled_.end()) {
      ++visited;
      for (const Entry& e : it->second.widgets) {
        const WidgetPlace place = e.widget->placeAt(pose.position, {pose.scale.x, pose.scale.y});
        placed_.push_back({e.widget, e.control, place, clipped, clip});
        // The view's own entry was added above, so it is not clipped by itself. Both clip
        // variables are this call's copies: the change reaches later widgets on this object and
        // its children, but not its siblings. A view inside another view gets the overlap of the
        // two.
        if (e.clips) {
          clip = clipped ? intersect(clip, place.rect) : place.rect;
          clipped = true;
        }
      }
    }
    for (const auto& child : o.children()) self(self, *child, pose, clipped, clip);
  };
  // A root's canvas decides its tree's place in the drawing order; no canvas counts as 0.
  auto sortOrderOf = [&](const SceneObject* root) {
    const auto it = enrolled_.find(const_cast<SceneObject*>(root));
    return it != enrolled_.end() && it->second.canvas ? it->second.canvas->sortOrder : 0;
  };
  // Only the trees that hold interface parts are walked: those of the last walk, unless
  // that misses an enrolled object (one was added elsewhere or moved to another tree).
  auto walkRoots = [&] {
    placed_.clear();
    visited = 0;
    walkOrder_.clear();
    // Remembered roots are only compared with the engine's current ones, not followed, so a root
    // that has since been destroyed simply drops out.
    for (const auto& root : engine.roots())
      if (std::find(roots_.begin(), roots_.end(), root.get()) != roots_.end())
        walkOrder_.push_back(root.get());
    // The sort is stable, so roots with equal sort order keep the engine's order.
    std::stable_sort(walkOrder_.begin(), walkOrder_.end(), [&](const SceneObject* a, const SceneObject* b) {
      return sortOrderOf(a) < sortOrderOf(b);
    });
    for (const SceneObject* root : walkOrder_) walk(walk, *root, Pose{}, false, {});
  };
  walkRoots();
  // With 5 enrolled objects and 4 reached, the root list is rebuilt from the parents of each
  // object and the walk is repeated once. On the first call the list is empty, so the second walk
  // does the work.
  if (visited != enrolled_.size()) {
    roots_.clear();
    for (const auto& [object, _] : enrolled_) {
      const SceneObject* r = object;
      while (r->parent()) r = r->parent();
      if (std::find(roots_.begin(), roots_.end(), r) == roots_.end()) roots_.push_back(r);
    }
    walkRoots();
  }
  lastPlaced_ = placed_.size();
}

Widget* InterfaceService::hitWidget(Vec2 pixel) const {
  // The list runs back to front, so searching from the end finds the topmost widget first.
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    Widget* w = it->widget;
    // Liveness is asked again because the layout may date from the last draw and the widget may
    // have been hidden since.
    if (!w->blocksPointer || !w->isLive()) continue;
    if (it->clipped && !it->clip.contains(pixel)) continue;
    if (it->place.rect.contains(pixel)) return w;
  }
  return nullptr;
}

Control* InterfaceService::hitControl(Vec2 pixel) const {
  // A blocking widget with no control on it or above it ends the search, so a press on a plain
  // panel does not reach a button behind it.
  Widget* w = hitWidget(pixel);
  return w ? controlOn(&w->object()) : nullptr;
}

Widget* InterfaceService::widgetAt(Engine& engine, Vec2 pixel) {
  // This replaces the stored layout, so later hit tests use the new one too.
  collect(engine);
  return hitWidget(pixel);
}

Control* InterfaceService::controlAt(Engine& engine, Vec2 pixel) {
  collect(engine);
  return hitControl(pixel);
}

void InterfaceService::queuePress(Control& control) {
  // The handle lets a control be destroyed before the next input phase; its action is then
  // dropped.
  actions_.push_back({control.handleAs<Control>(), ActionKind::Press});
}
void InterfaceService::queueRelease(Control& control) {
  actions_.push_back({control.handleAs<Control>(), ActionKind::Release});
}
void InterfaceService::queueClick(Control& control) {
  actions_.push_back({control.handleAs<Control>(), ActionKind::Click});
}

void InterfaceService::run(Engine& engine, Component& c, const char* what, const std::function<void()>& f) {
  engine.guarded(c, what, f);
}

void InterfaceService::press(Engine& engine, Control& c, Vec2 pixel) {
  // This is a count and not a flag, since two fingers, or a finger and a key, can hold one control
  // together.
  ++c.pressCount_;
  selected_ = c.object().handle();
  // Pressing any other control ends the current edit, while pressing the same field again keeps
  // it. Focus is cleared before the call, so the end-edit handler already sees no focused field.
  if (auto* field = focused_.tryGet(); field && field != &c) {
    focused_.reset();
    run(engine, *field, "end edit", [&] { field->endEdit(); });
  }
  if (auto* field = dynamic_cast<TextInputField*>(&c)) focused_ = field->handleAs<TextInputField>();
  run(engine, c, "pointer down", [&] {
    c.pressAt(pixel);
    c.onPointerDown.invoke();
  });
}

void InterfaceService::release(Engine& engine, Control& c, Vec2 pixel, bool click) {
  // The count falls even for a hidden control, so it is not still held when shown again. The lower
  // bound covers a release without a press.
  c.pressCount_ = std::max(0, c.pressCount_ - 1);
  // A control hidden while held hears nothing more of that press.
  if (!c.isLive()) return;
  run(engine, c, "pointer up", [&] {
    c.releaseAt(pixel);
    c.onPointerUp.invoke();
  });
  // The pointer-up handler may have hidden or disabled the control, so both are tested again. It
  // is selected anew because another press may have changed the selection meanwhile.
  if (click && c.isLive() && c.interactable) {
    selected_ = c.object().handle();
    run(engine, c, "click", [&] { c.click(); });
  }
}

void InterfaceService::pointerEvents(Engine& engine, const InputService& input) {
  for (const Touch& t : input.touches()) {
    switch (t.phase) {
      case TouchPhase::Began: {
        Control* c = hitControl(t.position);
        // A press that reaches no control ends the edit, but one on a control that is not
        // interactable leaves the edit running.
        if (!c) {
          if (auto* field = focused_.tryGet()) {
            focused_.reset();
            run(engine, *field, "end edit", [&] { field->endEdit(); });
          }
          break;
        }
        if (!c->interactable) break;
        pointers_[t.id] = {c->handleAs<Control>(), {0, 0}, false};
        press(engine, *c, t.position);
        break;
      }
      case TouchPhase::Moved: {
        auto it = pointers_.find(t.id);
        if (it == pointers_.end()) break;
        Pointer& p = it->second;
        Control* c = p.control.tryGet();
        if (!c || !c->isLive()) break;
        // A control that drags by itself keeps the finger, so a slider inside a scroll view moves
        // and the view does not. After the handover below, the view's own moves come through here
        // as well.
        if (c->takesDrag()) {
          run(engine, *c, "drag", [&] { c->dragTo(t.position, t.deltaPosition); });
          break;
        }
        // Travel is summed as a vector, so going back cancels: moves of 8 and 6 pixels to the
        // right make 14 and pass the threshold, while 8 right and 8 left make 0.
        p.travelled += t.deltaPosition;
        if (glm::length(p.travelled) < kDragThreshold) break;
        SceneObject* parent = c->object().parent();
        auto view = parent ? parent->getComponentInParent<ScrollView>() : Handle<ScrollView>{};
        if (!view || !view->isLive() || !view->interactable) break;
        // The button is let go without a click and the view takes over the pointer. Its press
        // count is raised by hand rather than through press, so the selection stays and no
        // pointer-down binding runs. It gets the whole travel so far, so the content catches up
        // with the finger.
        release(engine, *c, t.position, false);
        p.control = view.as<Control>();
        p.dragging = true;
        ++view->pressCount_;
        run(engine, *view, "drag", [&] { view->dragTo(t.position, p.travelled); });
        break;
      }
      case TouchPhase::Ended:
      case TouchPhase::Cancelled: {
        auto it = pointers_.find(t.id);
        if (it == pointers_.end()) break;
        // The record is copied and erased before any handler runs.
        const Pointer p = it->second;
        pointers_.erase(it);
        Control* c = p.control.tryGet();
        if (!c) break;
        // A click needs a real lift, no handover to a view, and the same control still topmost
        // under the finger.
        const bool click = t.phase == TouchPhase::Ended && !p.dragging && hitControl(t.position) == c;
        release(engine, *c, t.position, click);
        break;
      }
      case TouchPhase::Stationary:
        break;
    }
  }
  // Fingers that vanished without a lift (the input was reset) let go without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    const bool present = std::any_of(input.touches().begin(), input.touches().end(),
                                     [&](const Touch& t) { return t.id == it->first; });
    if (present) {
      ++it;
      continue;
    }
    if (auto* c = it->second.control.tryGet()) release(engine, *c, c->screenRect().center(), false);
    it = pointers_.erase(it);
  }
  if (input.snapshot().wheel != Vec2(0, 0)) {
    // A control that declines the wheel passes it to the next one up. A scroll view declines only
    // when its content fits, so one already at its end still keeps the wheel.
    for (Control* c = hitControl(input.snapshot().pointerPosition); c;) {
      if (c->interactable && c->scroll(input.snapshot().wheel)) break;
      SceneObject* parent = c->object().parent();
      c = parent ? controlOn(parent) : nullptr;
    }
  }
}

void InterfaceService::shortcutKeys(Engine& engine, const InputService& input) {
  // Lifts are handled before new presses. Handles are emptied in the loop and erased after it,
  // which keeps the iteration valid.
  for (auto& [code, handle] : keyPresses_) {
    if (!input.keyUp(code)) continue;
    if (auto* c = handle.tryGet()) release(engine, *c, c->screenRect().center(), true);
    handle.reset();
  }
  std::erase_if(keyPresses_, [](const auto& e) { return e.second.empty() || !e.second.exists(); });
  for (const Placed& p : placed_) {
    Control* c = p.control;
    if (!c || c->shortcutKey.empty() || !c->interactable || !c->isLive()) continue;
    const auto code = keys::fromName(c->shortcutKey);
    if (!code || !input.keyDown(*code)) continue;
    keyPresses_.emplace(*code, c->handleAs<Control>());
    press(engine, *c, c->screenRect().center());
  }
}

void InterfaceService::typing(Engine& engine, const InputService& input) {
  TextInputField* field = focused_.tryGet();
  if (!field) return;
  if (!field->isLive() || !field->interactable) {
    focused_.reset();
    run(engine, *field, "end edit", [&] { field->endEdit(); });
    return;
  }
  const InputSnapshot& s = input.snapshot();
  // Typed text goes in before the editing keys: "ab" and Backspace in one frame leave "a".
  run(engine, *field, "typing", [&] {
    if (!s.typedText.empty()) field->insert(s.typedText);
    if (s.keyDown(keys::kBackspace)) field->backspace();
    if (s.keyDown(keys::kDelete)) field->deleteForward();
    if (s.keyDown(keys::kLeft)) field->moveCaret(-1);
    if (s.keyDown(keys::kRight)) field->moveCaret(1);
    if (s.keyDown(keys::kHome)) field->caretHome();
    if (s.keyDown(keys::kEnd)) field->caretEnd();
  });
  // Return is looked at last, so text typed in the same frame still belongs to the edit.
  if (s.keyDown(keys::kReturn)) {
    focused_.reset();
    run(engine, *field, "end edit", [&] { field->endEdit(); });
  }
}

void InterfaceService::inputPhase(Engine& engine) {
  // Presses hit what the player saw: the layout of the last draw (or a fresh one before
  // the first draw).
  if (!drawn_) collect(engine);
  if (const InputService* input = engine.service<InputService>()) {
    pointerEvents(engine, *input);
    shortcutKeys(engine, *input);
    typing(engine, *input);
  }
  std::vector<Action> actions;
  // Taking the list first means that actions queued by handlers wait for the next input phase and
  // do not grow the vector being walked.
  actions.swap(actions_);
  for (const Action& a : actions) {
    Control* c = a.control.tryGet();
    if (!c) continue;
    const Vec2 at = c->screenRect().center();
    switch (a.kind) {
      case ActionKind::Press:
        if (c->isLive() && c->interactable) press(engine, *c, at);
        break;
      case ActionKind::Release: {
        // If nothing holds the control, a queued release runs only the pointer-up binding, with no
        // click.
        const bool wasPressed = c->pressed();
        if (wasPressed) {
          release(engine, *c, at, true);
        } else if (c->isLive()) {
          run(engine, *c, "pointer up", [&] { c->onPointerUp.invoke(); });
        }
        break;
      }
      case ActionKind::Click:
        if (!c->isLive() || !c->interactable) break;
        press(engine, *c, at);
        release(engine, *c, at, true);
        break;
    }
  }
}

void InterfaceService::layout(Engine& engine) {
  collect(engine);
  drawList_.clear();
  for (const Placed& p : placed_) {
    // A widget may add several items or none; those from this index on are its own and receive its
    // clip rectangle.
    const std::size_t first = drawList_.items.size();
    p.widget->draw(drawList_, p.place);
    if (!p.clipped) continue;
    for (std::size_t i = first; i < drawList_.items.size(); ++i) {
      DrawItem& item = drawList_.items[i];
      item.clipped = true;
      item.clipMin = p.clip.min;
      item.clipMax = p.clip.max;
    }
  }
}

void InterfaceService::drawPhase(Engine& engine) {
  layout(engine);
  // From now on input is tested against this layout. Calling layout alone does not set the flag.
  drawn_ = true;
}

}  // namespace stuntline
