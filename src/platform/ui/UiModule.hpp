// Registers the interface's component types and installs its service (after the input
// service, which it reads).
#pragma once

#include "core/Engine.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace stuntline {

void registerInterfaceTypes(ComponentRegistry& registry);
// Installs the input service (if none yet) and the interface service.
void installInterface(Engine& engine, ComponentRegistry& registry);

}  // namespace stuntline
