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

ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
  return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

// The first live control on the object or its nearest ancestor that has one.
Control* controlOn(SceneObject* o) {
  for (; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* control = dynamic_cast<Control*>(c.get()); control && control->isLive()) return control;
  return nullptr;
}
}  // namespace

void InterfaceService::collect(Engine& engine) {
  placed_.clear();
  const InputService* input = engine.service<InputService>();
  const int w = input ? input->screenWidth() : 1920, h = input ? input->screenHeight() : 1080;
  auto walk = [&](auto&& self, const SceneObject& o, bool clipped, ScreenRect clip) -> void {
    if (!o.activeInHierarchy() || o.markedForDestroy()) return;
    for (const auto& c : o.components()) {
      if (!c->isLive()) continue;
      if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
        canvas->fit(w, h);
      } else if (auto* widget = dynamic_cast<Widget*>(c.get())) {
        placed_.push_back({widget, clipped, clip});
        if (auto* view = dynamic_cast<ScrollView*>(widget)) {
          const ScreenRect r = view->screenRect();
          clip = clipped ? intersect(clip, r) : r;
          clipped = true;
        }
      }
    }
    for (const auto& child : o.children()) self(self, *child, clipped, clip);
  };
  for (const auto& root : engine.roots()) walk(walk, *root, false, {});
}

Widget* InterfaceService::widgetAt(Vec2 pixel) const {
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    Widget* w = it->widget;
    if (!w->blocksPointer || !w->isLive()) continue;
    if (it->clipped && !it->clip.contains(pixel)) continue;
    if (w->screenRect().contains(pixel)) return w;
  }
  return nullptr;
}

Control* InterfaceService::controlAt(Vec2 pixel) const {
  Widget* w = widgetAt(pixel);
  return w ? controlOn(&w->object()) : nullptr;
}

void InterfaceService::queuePress(Control& control) {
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
  ++c.pressCount_;
  selected_ = c.object().handle();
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
  c.pressCount_ = std::max(0, c.pressCount_ - 1);
  // A control hidden while held hears nothing more of that press.
  if (!c.isLive()) return;
  run(engine, c, "pointer up", [&] {
    c.releaseAt(pixel);
    c.onPointerUp.invoke();
  });
  if (click && c.isLive() && c.interactable) {
    selected_ = c.object().handle();
    run(engine, c, "click", [&] { c.click(); });
  }
}

void InterfaceService::pointerEvents(Engine& engine, const InputService& input) {
  for (const Touch& t : input.touches()) {
    switch (t.phase) {
      case TouchPhase::Began: {
        Control* c = controlAt(t.position);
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
        if (c->takesDrag()) {
          run(engine, *c, "drag", [&] { c->dragTo(t.position, t.deltaPosition); });
          break;
        }
        p.travelled += t.deltaPosition;
        if (glm::length(p.travelled) < kDragThreshold) break;
        SceneObject* parent = c->object().parent();
        auto view = parent ? parent->getComponentInParent<ScrollView>() : Handle<ScrollView>{};
        if (!view || !view->isLive() || !view->interactable) break;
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
        const Pointer p = it->second;
        pointers_.erase(it);
        Control* c = p.control.tryGet();
        if (!c) break;
        const bool click = t.phase == TouchPhase::Ended && !p.dragging && controlAt(t.position) == c;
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
    for (Control* c = controlAt(input.snapshot().pointerPosition); c;) {
      if (c->interactable && c->scroll(input.snapshot().wheel)) break;
      SceneObject* parent = c->object().parent();
      c = parent ? controlOn(parent) : nullptr;
    }
  }
}

void InterfaceService::shortcutKeys(Engine& engine, const InputService& input) {
  for (auto& [code, handle] : keyPresses_) {
    if (!input.keyUp(code)) continue;
    if (auto* c = handle.tryGet()) release(engine, *c, c->screenRect().center(), true);
    handle.reset();
  }
  std::erase_if(keyPresses_, [](const auto& e) { return e.second.empty() || !e.second.exists(); });
  for (const Placed& p : placed_) {
    auto* c = dynamic_cast<Control*>(p.widget);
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
  run(engine, *field, "typing", [&] {
    if (!s.typedText.empty()) field->insert(s.typedText);
    if (s.keyDown(keys::kBackspace)) field->backspace();
    if (s.keyDown(keys::kDelete)) field->deleteForward();
    if (s.keyDown(keys::kLeft)) field->moveCaret(-1);
    if (s.keyDown(keys::kRight)) field->moveCaret(1);
    if (s.keyDown(keys::kHome)) field->caretHome();
    if (s.keyDown(keys::kEnd)) field->caretEnd();
  });
  if (s.keyDown(keys::kReturn)) {
    focused_.reset();
    run(engine, *field, "end edit", [&] { field->endEdit(); });
  }
}

void InterfaceService::inputPhase(Engine& engine) {
  collect(engine);
  if (const InputService* input = engine.service<InputService>()) {
    pointerEvents(engine, *input);
    shortcutKeys(engine, *input);
    typing(engine, *input);
  }
  std::vector<Action> actions;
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
    const std::size_t first = drawList_.items.size();
    p.widget->draw(drawList_);
    if (!p.clipped) continue;
    for (std::size_t i = first; i < drawList_.items.size(); ++i) {
      DrawItem& item = drawList_.items[i];
      item.clipped = true;
      item.clipMin = p.clip.min;
      item.clipMax = p.clip.max;
    }
  }
}

void InterfaceService::drawPhase(Engine& engine) { layout(engine); }

}  // namespace stuntline
