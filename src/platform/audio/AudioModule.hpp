// Installs audio into a game: the audio source and listener component types, the audio
// service with its device, and the check that every clip a content file names is a WAV
// the game can read.
#pragma once

#include "core/Engine.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline {

void installAudio(Engine& engine, ComponentRegistry& registry, Content& content, bool headless);

}  // namespace stuntline
