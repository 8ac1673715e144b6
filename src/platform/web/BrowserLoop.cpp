#include "platform/web/BrowserLoop.hpp"

#include <emscripten.h>

#include <memory>

namespace stuntline {

namespace {

struct Loop {
  std::function<void()> frame;
  std::function<bool()> done;
  std::function<void()> finish;
};

void step(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->done()) {
    emscripten_cancel_main_loop();
    loop->finish();
    delete loop;  // owned by the browser's loop from runBrowserFrames until here
    return;
  }
  loop->frame();
}

}  // namespace

void runBrowserFrames(std::function<void()> frame, std::function<bool()> done, std::function<void()> finish) {
  auto loop = std::make_unique<Loop>(Loop{std::move(frame), std::move(done), std::move(finish)});
  // 0 frames per second: the browser's own display beat (requestAnimationFrame).
  emscripten_set_main_loop_arg(step, loop.release(), 0, 1);
}

}  // namespace stuntline
