/*
 * Adds the screenshot command, which needs a render service and takes effect in two steps: prepare
 * has the device keep its frames before play starts, and the run step then writes one out.
 */
#include "drive/MediaCommands.hpp"

#include "platform/render/RenderService.hpp"

namespace stuntline {

void addMediaCommands(DriveRunner& runner) {
  runner.addCommand("screenshot", {1, 1, "screenshot FILE",
                                   [](DriveRunner& r, const DriveCommand& c) {
                                     auto* render = r.engine().service<RenderService>();
                                     if (!render) r.scriptError(c, "screenshot: this build draws nothing");
                                     // An empty string means success; other text is the reason it
                                     // failed.
                                     if (std::string why = render->screenshot(c.args[0]); !why.empty())
                                       r.scriptError(c, "screenshot " + c.args[0] + ": " + why);
                                   },
                                   // The window then keeps each frame where it can be read.
                                   [](DriveRunner& r, const DriveCommand&) {
                                     // Without a render service this does nothing, and the command
                                     // reports it when its turn comes.
                                     if (auto* render = r.engine().service<RenderService>())
                                       render->device().keepFramesForScreenshots();
                                   }});
}

}  // namespace stuntline
