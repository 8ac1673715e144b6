// The interface's work in one frame for a screen of 300 widgets: fitting the canvas,
// collecting the live widgets, dispatching a finger's events (hit tests, a press and a
// release every other frame) and filling the draw list. Target: under 20 µs a frame.
#include <benchmark/benchmark.h>

#include "core/Engine.hpp"
#include "platform/input/InputService.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InterfaceService.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {
namespace {

// 100 buttons in a grid, each with a label, over 100 images: 300 widgets on 4 pages.
void buildScreen(Engine& engine) {
  auto canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  for (int page = 0; page < 4; ++page) {
    auto panel = engine.createObject("Page" + std::to_string(page), canvas.get());
    for (int i = 0; i < 25; ++i) {
      const float x = 160.0f + 380.0f * static_cast<float>(i % 5),
                  y = 140.0f + 200.0f * static_cast<float>(i / 5);
      auto back = engine.createObject("Tile", panel.get());
      back->transform().setLocalPosition({x, y, 0});
      back->addComponent<Image>()->size = {360, 180};
      auto button = engine.createObject("Level" + std::to_string(page * 25 + i + 1), panel.get());
      button->transform().setLocalPosition({x, y, 0});
      auto b = button->addComponent<Button>();
      b->size = {300, 140};
      b->onClick.calls.push_back({b.as<Component>(), "Button", "noop", [](Component&) {}});
      auto label = engine.createObject("Label", button.get());
      auto l = label->addComponent<TextLabel>();
      l->size = {300, 140};
      l->text = std::to_string(page * 25 + i + 1);
    }
  }
}

void BM_InterfaceFrame300Widgets(benchmark::State& state) {
  Engine engine;
  auto& input = engine.addService(std::make_shared<InputService>());
  auto& ui = engine.addService(std::make_shared<InterfaceService>());
  input.setScreenSize(1280, 720);
  buildScreen(engine);
  bool down = false;
  for (auto _ : state) {
    // A finger taps the last page's buttons: down one frame, up the next.
    if (down)
      input.fingerUp(0);
    else
      input.fingerDown(0, {640, 360});
    down = !down;
    input.inputPhase(engine);
    ui.inputPhase(engine);
    ui.drawPhase(engine);
    benchmark::DoNotOptimize(ui.drawList().items.data());
  }
  state.counters["draw items"] = static_cast<double>(ui.drawList().items.size());
}
BENCHMARK(BM_InterfaceFrame300Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stuntline
