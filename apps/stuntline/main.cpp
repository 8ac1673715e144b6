// stuntline: the game. With --headless --drive FILE it plays a drive script with no
// window and no sound device and exits with the script's status.
#include <cstdlib>
#include <iostream>
#include <string>

#include "FrameBenchmark.hpp"
#include "Game.hpp"
#include "Rides.hpp"
#include "drive/DriveRunner.hpp"
#include "replay/RideDirector.hpp"

#ifndef STUNTLINE_VERSION
// Fallback for builds that pass no version of their own; the guard lets a definition from the
// compiler's command line win, and --version prints whichever is in force.
#define STUNTLINE_VERSION "0.0.0"
#endif

namespace {

// Goes to standard output for --help and to standard error when a value is missing or an option
// unknown. Nothing is parsed from it, so an option added to the loop in main needs its line here
// by hand.
constexpr const char* kUsage =
    "usage: stuntline [--headless] [--drive FILE] [--prefs DB] [--content DIR] [--generated DIR]\n"
    "                 [--seed N] [--log FILE] [--server HOST:PORT] [--records HOST:PORT]\n"
    "                 [--ads-ready WHICH]\n"
    "                 [--benchmark-frames N] [--level NAME] [--record FILE]\n"
    "                 [--replay FILE [--benchmark]] [--help] [--version]\n"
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
    "  --records H:P     the world records' service (stuntline-records): new best rides\n"
    "                    are submitted there to be verified, and the win page and the\n"
    "                    board page show the level's records\n"
    "  --ads-ready WHICH which local advert stand-ins have adverts ready:\n"
    "                    video, interstitial, both (default) or none\n"
    "  --benchmark-frames N  window runs: draw N frames unpaced (each one the target frame\n"
    "                    time of game time, as headless), then print frames per second,\n"
    "                    CPU per frame and peak memory as one JSON line and quit\n"
    "  --level NAME      start in the scene NAME (a level to ride) instead of the menu\n"
    "  --record FILE     write the ride of the run (a level played to its win, loss or\n"
    "                    quit) to FILE\n"
    "  --replay FILE     play the ride in FILE (in the window, or with --headless); the\n"
    "                    exit status is 0 when it ends as it was recorded. Preferences\n"
    "                    stay in memory unless --prefs is given. With --drive, the\n"
    "                    script runs while the ride plays\n"
    "  --benchmark       with --replay: headless, as fast as it runs, and print one JSON\n"
    "                    line (level, end, score, hash, speed-up, time per frame)\n";

// A variable that is set but empty counts as no display: DISPLAY="" gives a non-null pointer to a
// terminator, so the second test turns it down. Either variable is enough alone.
bool hasDisplay() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

// Reads the options, then the ride and the script, and only then builds the game, so bad input is
// reported before anything boots. Status 2 means the command line, script or ride was refused, and
// 1 that the game failed or has no window support; otherwise the status comes from the script, the
// replay or the window loop, with 0 for a plain headless run.
int main(int argc, char** argv) {
  using namespace stuntline;
  GameOptions options;
  std::optional<std::string> drive;
  std::optional<std::string> level;
  std::optional<std::filesystem::path> replay;
  bool benchmark = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves the loop's own index on, so the loop doesn't take the value for an option: in "--seed
    // 7", i ends on the 7 and the next pass starts after it. As the last argument, an option has
    // no value and the program exits here.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "stuntline: " << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    // Acts at once: options after it are not read, while a mistake before it has already ended the
    // run.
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
    } else if (a == "--record") {
      options.record = value();
    } else if (a == "--replay") {
      replay = value();
    } else if (a == "--benchmark") {
      benchmark = true;
    } else if (a == "--prefs") {
      // An empty value still sets the option, which is how --prefs "" differs from no --prefs when
      // a replay picks its default below.
      options.prefs = value();
    } else if (a == "--content") {
      options.content = value();
    } else if (a == "--generated") {
      options.generated = value();
    } else if (a == "--log") {
      options.logFile = value();
    } else if (a == "--server") {
      options.server = value();
    } else if (a == "--records") {
      options.records = value();
    } else if (a == "--ads-ready") {
      options.adsReady = value();
    } else if (a == "--benchmark-frames") {
      const std::string s = value();
      char* end = nullptr;
      options.benchmarkFrames = std::strtol(s.c_str(), &end, 10);
      // The end pointer must reach the terminator, so "12x" is refused at the x. An empty string
      // would pass that test, having nothing to stop at, hence its own check.
      if (s.empty() || *end != '\0' || options.benchmarkFrames <= 0) {
        std::cerr << "stuntline: --benchmark-frames takes a whole number of frames above 0, not '" << s
                  << "'\n";
        return 2;
      }
    } else if (a == "--level") {
      level = value();
    } else if (a == "--seed") {
      const std::string s = value();
      try {
        std::size_t used = 0;
        options.seed = std::stoull(s, &used);
        // stoull stops quietly at the first character that is no digit: "12ab" gives 12 with used
        // 2 of 4. Throwing here sends that to the same message as text with no number or one out
        // of range.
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

  // Checked after the loop, so the order in which the two options were given doesn't matter.
  if (options.benchmarkFrames > 0 && options.headless) {
    std::cerr << "stuntline: --benchmark-frames measures the window's drawing; drop --headless\n";
    return 2;
  }
  if (benchmark && !replay) {
    std::cerr << "stuntline: --benchmark goes with --replay FILE\n";
    return 2;
  }
  std::optional<Ride> ride;
  if (replay) {
    try {
      ride = readRide(*replay);
    } catch (const RideFileError& e) {
      std::cerr << "stuntline: " << e.what() << '\n';
      return 2;
    }
    // Has to come before the display test, so that a benchmark replay runs on a machine without
    // one.
    if (benchmark) options.headless = true;
    // A replay banks nothing; without --prefs it touches no stored preferences either.
    if (!options.prefs) options.prefs = std::filesystem::path();
  }

  // Ends with status 0, as this is advice and not an error; a wrong option or an unreadable ride
  // has returned 2 by now.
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
    if (level) game.scenes().loadNow(*level);
    // The ride being recorded ends with the run, and is written where --record asks; a
    // benchmark run reports however it ends: its frames counted, a script run out.
    auto finishRide = [&game](int status) {
      // The director can be null, and then there is no ride to end. The status passes through
      // unchanged, so a return can be wrapped in this call.
      if (RideDirector* rides = rideDirector(game.engine())) rides->finish();
      if (game.benchmark) game.benchmark->report(std::cout);
      return status;
    };
    if (ride) {
      try {
        // A ride refused here gives 2, like an unreadable one; the handlers at the end of main
        // would give 1.
        checkRideLevel(game, *ride, *replay);
      } catch (const RideFileError& e) {
        std::cerr << "stuntline: " << e.what() << '\n';
        return 2;
      }
      // With a drive script, the script runs while the ride plays (to look at it).
      if (options.headless && !drive) return replayHeadless(game, std::move(*ride), benchmark, std::cout);
      // Moves the ride out, so it must not be read below. The frames that play it come from the
      // script's runner or the window loop.
      startReplay(game, std::move(*ride));
    }
    if (drive) {
      DriveRunner runner(game);
      // The commands must be in the runner before it runs the script.
      installDriveCommands(runner);
#ifdef __EMSCRIPTEN__
      // A page has no exit status to give, and nothing to return to: it prints the
      // script's status, and the game in a window plays on (the browser's frames), so that
      // what the script left behind (a save to the browser's storage) can finish.
      const int status = runner.run(script, std::cerr);
      std::cout << "stuntline: the drive script ended with status " << status << std::endl;
      if (game.windowLoop && !game.engine().quitRequested()) return game.windowLoop(game);
      return finishRide(status);
#else
      return finishRide(runner.run(script, std::cerr));
#endif
    }
    // Reached only without a script or a ride to replay; the frames go on until something in the
    // game asks to quit.
    if (options.headless) {
      while (!game.engine().quitRequested()) game.runFrame();
      return finishRide(0);
    }
    // Tested last, so a build without a window loop can still run headless, play scripts and
    // replay.
    if (!game.windowLoop) {
      std::cerr << "stuntline: this build has no window support; run with --headless\n";
      return 1;
    }
    return finishRide(game.windowLoop(game));
  } catch (const SceneLoadError& e) {
    std::cerr << "stuntline: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    // The game is a local of the try block, so it has already been destroyed when this prints.
    std::cerr << "stuntline: " << e.what() << '\n';
    return 1;
  }
}
