// An engine with the input and interface services, and helpers to place widgets and
// press the screen.
#pragma once

#include <gtest/gtest.h>

#include "core/Engine.hpp"
#include "platform/input/InputService.hpp"
#include "platform/ui/InterfaceService.hpp"

namespace stuntline {

class InterfaceFixture : public ::testing::Test {
 protected:
  InterfaceFixture()
      : input_(engine_.addService(std::make_shared<InputService>())),
        ui_(engine_.addService(std::make_shared<InterfaceService>())) {}

  // A widget of type T on a new object at a screen point (no canvas: scale 1).
  template <class T>
  T& place(const std::string& name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
    auto o = engine_.createObject(name, parent);
    o->transform().setPosition({at.x, at.y, 0});
    auto w = o->template addComponent<T>();
    w->size = size;
    return *w;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine_.runFrame();
  }
  // A finger down at a point for a frame, then lifted for a frame.
  void tap(Vec2 at, int finger = 0) {
    input_.fingerDown(finger, at);
    frames();
    input_.fingerUp(finger);
    frames();
  }
  std::string selectedName() const {
    auto* o = ui_.selectedObject().tryGet();
    return o ? o->name() : "(none)";
  }

  Engine engine_;
  InputService& input_;
  InterfaceService& ui_;
};

}  // namespace stuntline
