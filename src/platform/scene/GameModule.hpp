// A module of the game: one folder's component types, per-run state and services,
// installed into a game by one call. The game executable holds the list of its modules;
// a test adds a module of its own the same way, without touching the executable.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/Engine.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline {

// What a run was started with, as far as modules need it.
struct ModuleSettings {
  bool headless = false;
  std::filesystem::path content;        // empty: the built-in content folder
  std::optional<std::string> server;    // HOST:PORT of the room service
  std::optional<std::string> adsReady;  // which advert stand-ins have adverts ready
};

// Everything a module installs itself into.
struct ModuleContext {
  Engine& engine;
  ComponentRegistry& registry;
  Content& content;
  const ModuleSettings& settings;
};

struct GameModule {
  std::string name;
  std::function<void(ModuleContext&)> install;
};

}  // namespace stuntline
