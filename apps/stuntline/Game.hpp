// The assembled game: an engine with every platform service installed, the component
// registry, the content folder and the scene manager, started at build index 0. The
// executable, the drive runner and end-to-end tests all start the game through this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Engine.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/Content.hpp"
#include "platform/scene/SceneManager.hpp"

namespace stuntline {

struct GameOptions {
  bool headless = false;
  std::filesystem::path content;               // empty: the built-in content folder
  std::optional<std::filesystem::path> prefs;  // none: the user's data folder; "": keep nothing
  std::optional<std::uint64_t> seed;
  std::optional<std::filesystem::path> logFile;  // empty: standard error
  std::optional<std::string> server;             // HOST:PORT of the room service
  std::optional<std::string> adsReady;           // which advert stand-ins have adverts ready
  bool logToStderr = true;
};

class Game {
 public:
  explicit Game(GameOptions options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Engine& engine() { return engine_; }
  ComponentRegistry& registry() { return registry_; }
  Content& content() { return *content_; }
  SceneManager& scenes() { return *scenes_; }
  const GameOptions& options() const { return options_; }

  // Reads the layer table and the build list and loads build index 0. Throws
  // SceneLoadError with the file, object and field of the first fault.
  void boot();
  // One frame: in a window run the window's frame (events, real time, pacing), else one
  // headless frame of the target frame time. The drive runner plays scripts through it.
  void runFrame() {
    if (windowFrame)
      windowFrame(*this);
    else
      engine_.runFrame();
  }

  // A window build installs its own loop; without one the game cannot open a window.
  std::function<int(Game&)> windowLoop;
  // Set with the window: how one frame runs in it.
  std::function<void(Game&)> windowFrame;

 private:
  GameOptions options_;
  Engine engine_;
  ComponentRegistry registry_;
  std::unique_ptr<Content> content_;
  std::shared_ptr<SceneManager> scenes_;
};

// Registers every component type and installs every service the game is built with
// (one call per platform module and game subsystem; see Modules.cpp).
void installModules(Game& game);

}  // namespace stuntline
