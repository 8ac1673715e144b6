// A frame of 500 meshes and 100 interface widgets in a 1280 x 720 window, drawn with the
// OpenGL device and shown. Needs a display; run it under Xvfb for the software renderer:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/stuntline_bench_render
// The frames-per-second figure is the "fps" counter.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/render/Camera.hpp"
#include "platform/render/GlRenderDevice.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderService.hpp"
#include "platform/render/SdlWindow.hpp"

namespace stuntline {
namespace {

// Stands in for the interface: 100 widgets, each a panel, every other one with a label.
class WidgetSource : public Service, public UiDrawSource {
 public:
  WidgetSource() {
    for (int i = 0; i < 100; ++i) {
      const float x = static_cast<float>(20 + (i % 10) * 125), y = static_cast<float>(20 + (i / 10) * 68);
      DrawItem panel;
      panel.min = {x, y};
      panel.max = {x + 115, y + 60};
      panel.color = {0.2f, 0.5f, 0.3f, 0.8f};
      list_.items.push_back(panel);
      if (i % 2 == 0) {
        DrawItem label;
        label.kind = DrawItem::Kind::Text;
        label.min = panel.min;
        label.max = panel.max;
        label.text = "Level " + std::to_string(i + 1);
        label.fontSize = 22;
        list_.items.push_back(label);
      }
    }
  }
  const DrawList& drawList() const override { return list_; }

 private:
  DrawList list_;
};

void BM_FrameOf500MeshesAnd100Widgets(benchmark::State& state) {
  Engine engine;
  auto window = std::make_shared<SdlWindow>(1280, 720, "Stuntline render benchmark");
  engine.addService(
      std::make_shared<RenderService>(std::make_unique<GlRenderDevice>(window, GlRenderDevice::kDefaultFont),
                                      ContentFolders(STUNTLINE_BENCH_CONTENT_DIR)));
  engine.addService(std::make_shared<WidgetSource>());
  auto cam = engine.createObject("Camera");
  cam->transform().setPosition({0, 12, -40});
  cam->transform().setEulerAngles({15, 0, 0});
  cam->addComponent<Camera>();
  auto sun = engine.createObject("Sun");
  sun->transform().setEulerAngles({50, -30, 0});
  sun->addComponent<DirectionalLight>();
  const char* shapes[] = {"box", "cylinder", "sphere", "capsule"};
  for (int i = 0; i < 500; ++i) {
    auto o = engine.createObject("Mesh" + std::to_string(i));
    o->transform().setPosition({static_cast<float>(i % 25) * 2.5f - 30, static_cast<float>(i / 100) * 2.0f,
                                static_cast<float>((i / 25) % 4) * 3.0f});
    o->transform().setEulerAngles({0, static_cast<float>(i * 7), 0});
    auto r = Component::make<MeshRenderer>();  // as the registry makes them
    o->attach(r, MeshRenderer::kTypeName);
    r->setMesh(engine.service<RenderService>()->primitive(shapes[i % 4]));
    r->material().setColor({0.5f + 0.5f * static_cast<float>(i % 3) / 2, 0.6f, 0.7f, 1});
    if (i % 2) r->material().setTexture(kMainTexture, "generated:checker");
  }
  for (auto _ : state) {
    engine.runFrame(1.0 / 60);
    window->swap();
    glFinish();  // count the frame only once it is drawn
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOf500MeshesAnd100Widgets)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace stuntline
