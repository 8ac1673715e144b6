// stuntline: the game. With --headless --drive FILE it plays a drive script with no
// window and no sound device and exits with the script's status.
#include <cstdlib>
#include <iostream>
#include <string>

#include "Game.hpp"
#include "drive/DriveRunner.hpp"

#ifndef STUNTLINE_VERSION
#define STUNTLINE_VERSION "0.0.0"
#endif

namespace {

constexpr const char* kUsage =
    "usage: stuntline [--headless] [--drive FILE] [--prefs DB] [--content DIR] [--generated DIR]\n"
    "                 [--seed N] [--log FILE] [--server HOST:PORT] [--ads-ready WHICH]\n"
    "                 [--help] [--version]\n"
    "\n"
    "  --headless        no window and no sound device; frames run back to back, or in\n"
    "                    real time while the game talks to a room service\n"
    "  --drive FILE      play the drive script FILE and exit with its status\n"
    "  --prefs DB        the stored-preferences database (created when missing);\n"
    "                    --prefs \"\" keeps nothing: preferences live in memory only\n"
    "  --content DIR     the content folder (scenes, templates, textures, level plans)\n"
    "  --generated DIR   the generated content (level scenes, sounds), looked in after the\n"
    "                    content folder; default: this build's, with its own content folder\n"
    "  --seed N          seed of the random source\n"
    "  --log FILE        write the engine log to FILE instead of standard error\n"
    "  --server H:P      the room service to race on (a local address with nothing\n"
    "                    answering: the game starts one there inside itself)\n"
    "  --ads-ready WHICH which local advert stand-ins have adverts ready:\n"
    "                    video, interstitial, both (default) or none\n";

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stuntline;
  GameOptions options;
  std::optional<std::string> drive;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "stuntline: " << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << "stuntline " << STUNTLINE_VERSION << '\n';
      return 0;
    } else if (a == "--headless") {
      options.headless = true;
    } else if (a == "--drive") {
      drive = value();
    } else if (a == "--prefs") {
      options.prefs = value();
    } else if (a == "--content") {
      options.content = value();
    } else if (a == "--generated") {
      options.generated = value();
    } else if (a == "--log") {
      options.logFile = value();
    } else if (a == "--server") {
      options.server = value();
    } else if (a == "--ads-ready") {
      options.adsReady = value();
    } else if (a == "--seed") {
      const std::string s = value();
      try {
        std::size_t used = 0;
        options.seed = std::stoull(s, &used);
        if (used != s.size()) throw std::invalid_argument(s);
      } catch (...) {
        std::cerr << "stuntline: --seed takes a whole number, not '" << s << "'\n";
        return 2;
      }
    } else {
      std::cerr << "stuntline: unknown option '" << a << "'\n" << kUsage;
      return 2;
    }
  }

  if (!options.headless && !hasDisplay()) {
    std::cout << "stuntline: no display was found, so no window can open.\n"
                 "To play without a window, run a drive script headless:\n"
                 "  scripts/play --headless --drive FILE\n"
                 "(README.md describes drive scripts; tests/drive/ holds examples)\n";
    return 0;
  }

  std::vector<DriveCommand> script;
  if (drive) {
    try {
      script = readDriveScript(*drive);
    } catch (const DriveScriptError& e) {
      std::cerr << e.what() << '\n';
      return 2;
    }
  }

  try {
    Game game(options);
    game.boot();
    if (drive) {
      DriveRunner runner(game);
      installDriveCommands(runner);
      return runner.run(script, std::cerr);
    }
    if (options.headless) {
      while (!game.engine().quitRequested()) game.runFrame();
      return 0;
    }
    if (!game.windowLoop) {
      std::cerr << "stuntline: this build has no window support; run with --headless\n";
      return 1;
    }
    return game.windowLoop(game);
  } catch (const SceneLoadError& e) {
    std::cerr << "stuntline: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "stuntline: " << e.what() << '\n';
    return 1;
  }
}
