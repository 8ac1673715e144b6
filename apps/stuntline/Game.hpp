// The assembled game: an engine with every platform service installed, the component
// registry, the content folder and the scene manager, started at build index 0. The
// executable, the drive runner and end-to-end tests all start the game through this.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Engine.hpp"
#include "platform/net/NetworkLinks.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/Content.hpp"
#include "platform/scene/GameModule.hpp"
#include "platform/scene/SceneManager.hpp"

namespace stuntline {

class FrameBenchmark;

// The run's options: what modules see (headless, content, server, adverts) and what
// the game itself uses.
struct GameOptions : ModuleSettings {
  // The folder of generated content (level scenes, sounds), looked in after the content
  // folder. Empty: the build's own, which belongs to the built-in content folder and so
  // comes with it only.
  std::optional<std::filesystem::path> generated;
  std::optional<std::filesystem::path> prefs;  // none: the user's data folder; "": keep nothing
  std::optional<std::uint64_t> seed;
  std::optional<std::filesystem::path> logFile;  // empty: standard error
  bool logToStderr = true;
  // Window runs: draw this many frames unpaced, then quit and report (0: a normal run).
  long benchmarkFrames = 0;
  std::optional<std::filesystem::path> record;  // --record FILE: the ride of the run is written here
  bool ghosts = true;                           // the best run of a level rides along as a ghost
  std::optional<std::string> records;           // --records HOST:PORT: the world records' service
  // The room service's clock and transport (none: the steady clock and UDP). A headless
  // run that keeps to real time keeps to this clock: on a stepped one a frame moves it on.
  net::NetworkLinks network;
};

class Game {
 public:
  // The game built with its platform modules, then gameModules(), then `extraModules`
  // (a test's own components, say).
  explicit Game(GameOptions options, std::vector<GameModule> extraModules = {});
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
  // Throws SceneLoadError once content the game cannot run without failed to load.
  void runFrame() {
    if (windowFrame) {
      windowFrame(*this);
    } else {
      engine_.runFrame();
      paceHeadless();
    }
    if (const auto& why = scenes_->failure()) throw SceneLoadError(*why);
  }
  // A headless run that talks to a room service (--server given, or connected or
  // connecting) or a records service (--records) keeps to real time: the room clock, the
  // other games and the service's answers run in it.
  bool headlessRunsInRealTime();

  // A window build installs its own loop; without one the game cannot open a window.
  std::function<int(Game&)> windowLoop;
  // Set with the window: how one frame runs in it.
  std::function<void(Game&)> windowFrame;
  // Set with the window when options().benchmarkFrames asks for a benchmark run.
  std::shared_ptr<FrameBenchmark> benchmark;

 private:
  GameOptions options_;
  Engine engine_;
  ComponentRegistry registry_;
  std::unique_ptr<Content> content_;
  std::shared_ptr<SceneManager> scenes_;
  // Ends a headless frame no sooner than its frame time after the last one began, when
  // the run keeps to real time.
  void paceHeadless();
  std::optional<std::chrono::steady_clock::time_point> nextFrame_;
};

// Installs the platform modules: physics, the room service, the interface, audio and
// drawing (see Modules.cpp).
void installPlatform(Game& game);
// The ride keeper (recorded rides, replays, best runs beside the stored preferences, the
// ghost: see Rides.cpp).
void installRides(Game& game);
// The game's own modules, in the order they are installed (see Modules.cpp).
std::vector<GameModule> gameModules();

}  // namespace stuntline
