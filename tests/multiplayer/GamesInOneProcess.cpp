// Headless games playing drive scripts in one process, as games on one machine meet in a
// room, but on a memory network in simulated time: each game runs on a thread of its
// own and the games take turns a frame at a time (testing/TakingTurns.hpp), so none can
// fall behind another on a busy machine. The first finds no room server at the address
// and starts one inside itself, which runs in its frames; each of the others starts once
// the one before it has its room list (its log says "updating"), so they join in the
// order given. Each game i writes DIR/game<i>.log (its log), DIR/game<i>.txt (what its
// script printed) and DIR/game<i>.status (its exit status), as the games' processes do
// for race_games.sh and race_outage.sh.
//
// --room-server: the games meet at a room server of their own, on its own turns, instead.
// --outage MODE: one second after every game has started its race the room service goes
// away under them, as race_outage.sh does to processes:
//   server-killed   the room server (with --room-server) takes no more turns
//   server-stopped  the room server (with --room-server) shuts down, saying goodbye
//   host-killed     the first game, which holds the room server, takes no more turns
//   guest-stopped   the second game takes no turns until the room server (in the first)
//                   has given up on it and the first game has said so, then one second more
// What takes no turns says nothing any more, as a killed process.
//   games_in_one_process [--room-server] [--outage MODE] DIR SCRIPT1 SCRIPT2 [...]
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "Game.hpp"
#include "drive/DriveRunner.hpp"
#include "platform/net/EmbeddedServer.hpp"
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
bool saidAnywhere(Game& game, std::string_view text) { return game.engine().log().contains(text); }

}  // namespace

int main(int argc, char** argv) {
  bool ownServer = false;
  std::string outage;
  int a = 1;
  for (; a < argc && std::string_view(argv[a]).starts_with("--"); ++a) {
    const std::string_view opt = argv[a];
    if (opt == "--room-server") {
      ownServer = true;
    } else if (opt == "--outage" && a + 1 < argc) {
      outage = argv[++a];
    } else {
      std::cerr << "games_in_one_process: unknown option '" << opt << "'\n";
      return 2;
    }
  }
  const bool serverOutage = outage == "server-killed" || outage == "server-stopped";
  const bool gameOutage = outage == "host-killed" || outage == "guest-stopped";
  if (argc - a < 3 || !(outage.empty() || gameOutage || (serverOutage && ownServer))) {
    std::cerr << "usage: games_in_one_process [--room-server] [--outage "
                 "server-killed|server-stopped|host-killed|guest-stopped] "
                 "DIR SCRIPT1 SCRIPT2 [...]\n  (the server's outages go with --room-server)\n";
    return 2;
  }
  const fs::path dir = argv[a];
  const std::vector<std::string> scripts(argv + a + 1, argv + argc);
  const std::size_t n = scripts.size();

  auto time = std::make_shared<net::SteppedTime>();
  const double start = time->seconds();
  auto turns = std::make_shared<net::testing::TakingTurns>(time, 1.0 / 60);
  auto network = std::make_shared<net::MemoryNetwork>(time);

  // Read and written only by the thread whose turn it is.
  std::vector<Game*> games(n, nullptr);
  std::vector<int> seats(n, -1), statuses(n, 1);
  std::vector<bool> ended(n, false);
  int serverSeat = -1;
  std::uint16_t serverPort = 0;
  // Read by the main thread too.
  std::vector<std::atomic<bool>> finished(n), stopped(n);
  std::atomic<bool> serverStopped{false};
  bool stopServer = false;

  // Each thread has its seat before the next is made: the turns go in this order.
  std::vector<std::thread> helpers;
  auto seatNext = [&](auto body) {
    const std::size_t before = turns->seated();
    helpers.emplace_back(body);
    while (turns->seated() == before) std::this_thread::yield();
  };
  // The outage, one second after every game has started its race.
  if (!outage.empty())
    seatNext([&] {
      turns->sit();
      double at = -1;
      for (;;) {
        bool anyEnded = false, allStarted = true;
        for (std::size_t i = 0; i < n; ++i) {
          anyEnded = anyEnded || ended[i];
          allStarted = allStarted && games[i] && saidAnywhere(*games[i], "started at room time");
        }
        if (anyEnded) break;
        if (allStarted && at < 0) at = time->seconds() + 1;
        if (at >= 0 && time->seconds() >= at) {
          if (outage == "server-killed") {
            turns->freeze(serverSeat);
            serverStopped = true;
          } else if (outage == "server-stopped") {
            stopServer = true;
          } else if (outage == "guest-stopped") {
            // Stopped until the first game says the server dropped him, and a second more.
            turns->freeze(seats[1]);
            std::cout << outage << " at " << time->seconds() - start << " s\n";
            double goesOn = -1;
            while (!(goesOn >= 0 && time->seconds() >= goesOn)) {
              if (goesOn < 0 && (ended[0] || (games[0] && saidAnywhere(*games[0], "Rider disconnected..."))))
                goesOn = time->seconds() + 1;
              turns->waitUntil({});
            }
            turns->thaw(seats[1]);
            std::cout << "the second game goes on at " << time->seconds() - start << " s\n";
            break;
          } else {
            turns->freeze(seats[0]);
            stopped[0] = true;
          }
          std::cout << outage << " at " << time->seconds() - start << " s\n";
          break;
        }
        turns->waitUntil({});
      }
      turns->stand();
    });
  if (ownServer)
    seatNext([&] {
      serverSeat = turns->sit();
      net::ServerOptions o;
      o.bindAddress = "127.0.0.1";
      o.port = 0;
      o.clock = turns;
      o.transport = network;
      o.log = [&dir](std::string_view line) {
        std::ofstream(dir / "server.log", std::ios::app) << line << '\n';
      };
      std::string error;
      auto server = net::EmbeddedServer::start(o, &error);
      if (!server) {
        std::cerr << "games_in_one_process: " << error << '\n';
        std::_Exit(1);
      }
      serverPort = server->port();
      o.log("room server: listening on port " + std::to_string(serverPort));
      double goneAt = -1;  // stopped: it goes once its goodbyes had a moment to leave
      for (;;) {
        bool allEnded = true;
        for (std::size_t i = 0; i < n; ++i) allEnded = allEnded && (ended[i] || stopped[i]);
        if (allEnded || (goneAt >= 0 && time->seconds() >= goneAt)) break;
        if (stopServer && goneAt < 0) {
          server->stop();
          goneAt = time->seconds() + 0.2;
        }
        server->step();
        turns->waitUntil({});
      }
      server.reset();
      if (goneAt >= 0) std::cout << "the room server has gone\n";
      turns->stand();
    });

  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t before = turns->seated();
    threads.emplace_back([&, i] {
      seats[i] = turns->sit();
      while (i > 0 && !ended[i - 1] && !(games[i - 1] && saidLine(*games[i - 1], "updating")))
        turns->waitUntil({});
      const std::string name = "game" + std::to_string(i + 1);
      std::ofstream out(dir / (name + ".txt"));
      try {
        const auto script = readDriveScript(scripts[i]);
        GameOptions o;
        o.headless = true;
        o.server = "127.0.0.1:" + std::to_string(ownServer ? serverPort : 7350);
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
      finished[i] = true;
    });
    // Seated in the order given: the next thread starts once this one has its seat.
    while (turns->seated() == before) std::this_thread::yield();
  }

  turns->begin(turns->seated());

  // A game that takes no more turns never ends; the others are waited for.
  for (;;) {
    bool waiting = false;
    for (std::size_t i = 0; i < n; ++i) waiting = waiting || !(finished[i] || stopped[i]);
    if (!waiting) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  int worst = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string how = stopped[i] ? "stopped" : "status " + std::to_string(statuses[i]);
    std::cout << "game " << i + 1 << " (" << fs::path(scripts[i]).filename().string() << "): " << how << '\n';
    if (!stopped[i]) worst = std::max(worst, statuses[i]);
  }
  std::cout << "simulated seconds: " << time->seconds() - start << std::endl;
  const bool anyStopped =
      serverStopped || std::any_of(stopped.begin(), stopped.end(), [](auto& s) { return s.load(); });
  // What stopped still waits for a turn; the process ends without waiting for it.
  if (anyStopped) std::_Exit(worst);
  for (auto& t : threads) t.join();
  for (auto& t : helpers) t.join();
  return worst;
}
