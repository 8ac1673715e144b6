// Installs drawing into a game: the camera, light, renderer, smooth-follow, particle,
// animation and timeline component types, the render service with its device, and the
// checks that every texture content names is an image the game can read, and the link
// opener. A window run opens the window and returns the runner of its frames; a headless
// run returns null, draws with the null device and only logs the links it is asked to open.
#pragma once

#include <memory>

#include "core/Engine.hpp"
#include "platform/render/WindowRunner.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline {

std::shared_ptr<WindowRunner> installRender(Engine& engine, ComponentRegistry& registry, Content& content,
                                            bool headless);

}  // namespace stuntline
