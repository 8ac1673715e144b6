// Headless games playing drive scripts in one process, as games on one machine meet in a
// room, but on a memory network in simulated time: each game runs on a thread of its
// own and the games take turns a frame at a time (testing/TakingTurns.hpp), so none can
// fall behind another on a busy machine. The first finds no room server at the address
// and starts one inside itself, which runs in its frames; each of the others starts once
// the one before it has its room list (its log says "updating"), so they join in the
// order given. Each game i writes DIR/game<i>.log (its log), DIR/game<i>.txt (what its
// script printed) and DIR/game<i>.status (its exit status), as the games' processes do
// for race_games.sh.
//   games_in_one_process DIR SCRIPT1 SCRIPT2 [...]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "Game.hpp"
#include "drive/DriveRunner.hpp"
#include "platform/net/MemoryTransport.hpp"
#include "testing/TakingTurns.hpp"

namespace {

using namespace stuntline;
namespace fs = std::filesystem;

// Whether the game's log has a line that starts with `text`.
bool saidLine(Game& game, std::string_view text) {
  for (const auto& line : game.engine().log().lines())
    if (line.starts_with(text)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: games_in_one_process DIR SCRIPT1 SCRIPT2 [...]\n";
    return 2;
  }
  const fs::path dir = argv[1];
  const std::vector<std::string> scripts(argv + 2, argv + argc);
  const std::size_t n = scripts.size();

  auto time = std::make_shared<net::SteppedTime>();
  const double start = time->seconds();
  auto turns = std::make_shared<net::testing::TakingTurns>(time, 1.0 / 60);
  auto network = std::make_shared<net::MemoryNetwork>(time);

  // Read and written only by the game whose turn it is.
  std::vector<Game*> games(n, nullptr);
  std::vector<bool> ended(n, false);
  std::vector<int> statuses(n, 1);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      turns->sit();
      while (i > 0 && !ended[i - 1] && !(games[i - 1] && saidLine(*games[i - 1], "updating")))
        turns->waitUntil({});
      const std::string name = "game" + std::to_string(i + 1);
      std::ofstream out(dir / (name + ".txt"));
      try {
        const auto script = readDriveScript(scripts[i]);
        GameOptions o;
        o.headless = true;
        o.server = "127.0.0.1:7350";
        o.prefs = dir / (name + ".db");
        o.logFile = dir / (name + ".log");
        o.logToStderr = false;
        o.network = {turns, network};
        Game game(o);
        games[i] = &game;
        game.boot();
        DriveRunner runner(game);
        installDriveCommands(runner);
        statuses[i] = runner.run(script, out);
        games[i] = nullptr;
      } catch (const std::exception& e) {
        games[i] = nullptr;
        out << "games_in_one_process: " << e.what() << '\n';
      }
      ended[i] = true;
      std::ofstream(dir / (name + ".status")) << statuses[i] << '\n';
      turns->stand();
    });
    // Seated in the order given: the next thread starts once this one has its seat.
    while (turns->seated() < i + 1) std::this_thread::yield();
  }
  for (auto& t : threads) t.join();
  int worst = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::cout << "game " << i + 1 << " (" << fs::path(scripts[i]).filename().string() << "): status "
              << statuses[i] << '\n';
    worst = std::max(worst, statuses[i]);
  }
  std::cout << "simulated seconds: " << time->seconds() - start << '\n';
  return worst;
}
