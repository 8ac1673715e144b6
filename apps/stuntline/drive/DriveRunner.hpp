// Plays a drive script against a running game: each command runs frames, acts as the
// player would, or checks what the screen and the stored state show. Commands live in a
// table, so each platform module adds its own (see installDriveCommands).
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "Game.hpp"
#include "drive/DriveScript.hpp"

namespace stuntline {

class DriveRunner {
 public:
  using Run = std::function<void(DriveRunner&, const DriveCommand&)>;
  struct Command {
    int minArgs = 0;
    int maxArgs = 0;
    std::string usage;
    Run run;
    // Runs for each use of the command while the script is checked, before any frame.
    Run prepare = nullptr;
  };
  // Adds per-object state to `dump` (widget text, values).
  using DumpExtension = std::function<void(SceneObject&, nlohmann::json&)>;

  explicit DriveRunner(Game& game);

  // `name` is the command word, or "expect WHAT" for an expectation.
  void addCommand(const std::string& name, Command command);
  void addDumpExtension(DumpExtension extension) { dumpExtensions_.push_back(std::move(extension)); }

  // Checks every command, then runs them. Returns the exit status (0, 1 or 2) and
  // prints what failed to `err`.
  int run(const std::vector<DriveCommand>& script, std::ostream& err);

  // --- for command handlers ------------------------------------------------------------
  Game& game() { return game_; }
  Engine& engine() { return game_.engine(); }
  // The object named by a path from a root ("MainParent/HomePanel/Play") or by a bare
  // name (the first active one, else the first of that name at all). Script error if none.
  SceneObject& object(const DriveCommand& c, const std::string& nameOrPath);
  Handle<SceneObject> findObject(const std::string& nameOrPath) const;
  void runFrames(long count);
  // Runs frames until `done` holds; an expectation failure after `timeout` real seconds.
  void runUntil(const DriveCommand& c, const std::function<bool()>& done, double timeout,
                const std::string& what);
  double number(const DriveCommand& c, std::size_t arg) const;
  long integer(const DriveCommand& c, std::size_t arg) const;
  [[noreturn]] void scriptError(const DriveCommand& c, const std::string& what) const;
  [[noreturn]] void expectationFailed(const DriveCommand& c, const std::string& what) const;
  nlohmann::json dump() const;

 private:
  void addCoreCommands();
  const Command* lookup(const DriveCommand& c, std::string& key) const;

  Game& game_;
  std::map<std::string, Command> commands_;
  std::vector<DumpExtension> dumpExtensions_;
  bool quit_ = false;
};

// Adds the commands of every platform module the game is built with (Modules.cpp).
void installDriveCommands(DriveRunner& runner);

}  // namespace stuntline
