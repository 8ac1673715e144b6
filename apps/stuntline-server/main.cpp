// stuntline-server: the dedicated room server. Runs until SIGTERM or SIGINT, then says
// goodbye to every peer and exits 0. One line of figures a minute goes to the log.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/RoomServer.hpp"

namespace {

constexpr const char* kUsage =
    "usage: stuntline-server [--port N] [--max-rooms N] [--log FILE] [--round-us N]\n"
    "                        [--max-peers-per-address N] [--figures-seconds N] [--help]\n"
    "\n"
    "  --port N        UDP port to listen on (default 7350)\n"
    "  --max-rooms N   most rooms open at once (default 256); the server takes\n"
    "                  four connections a room and 64 more for the lobby\n"
    "  --log FILE      append the log to FILE instead of standard error\n"
    "  --round-us N    shortest receive-and-send round in microseconds (default 1000)\n"
    "  --max-peers-per-address N\n"
    "                  connection slots one IP address may hold (default 64)\n"
    "  --figures-seconds N\n"
    "                  seconds between two figures lines (default 60)\n";

bool parseNumber(const std::string& s, long min, long max, long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stuntline::net;
  ServerOptions options;
  std::string logFile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "stuntline-server: " << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    long n = 0;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--port") {
      const std::string v = value();
      if (!parseNumber(v, 0, 65535, n)) {
        std::cerr << "stuntline-server: --port takes 0..65535, not '" << v << "'\n";
        return 2;
      }
      options.port = static_cast<std::uint16_t>(n);
    } else if (a == "--max-rooms") {
      const std::string v = value();
      if (!parseNumber(v, 1, 100000, n)) {
        std::cerr << "stuntline-server: --max-rooms takes 1..100000, not '" << v << "'\n";
        return 2;
      }
      options.maxRooms = static_cast<std::size_t>(n);
    } else if (a == "--round-us") {
      const std::string v = value();
      if (!parseNumber(v, 0, 20000, n)) {
        std::cerr << "stuntline-server: --round-us takes 0..20000, not '" << v << "'\n";
        return 2;
      }
      options.roundMicroseconds = static_cast<int>(n);
    } else if (a == "--max-peers-per-address") {
      const std::string v = value();
      if (!parseNumber(v, 1, 100000, n)) {
        std::cerr << "stuntline-server: --max-peers-per-address takes 1..100000, not '" << v << "'\n";
        return 2;
      }
      options.maxPeersPerAddress = static_cast<std::size_t>(n);
    } else if (a == "--figures-seconds") {
      const std::string v = value();
      if (!parseNumber(v, 1, 86400, n)) {
        std::cerr << "stuntline-server: --figures-seconds takes 1..86400, not '" << v << "'\n";
        return 2;
      }
      options.figuresIntervalSeconds = static_cast<double>(n);
    } else if (a == "--log") {
      logFile = value();
    } else {
      std::cerr << "stuntline-server: unknown option '" << a << "'\n" << kUsage;
      return 2;
    }
  }

  // ENet walks every connection slot on each pass, so the host holds what the rooms need
  // and no more.
  options.maxPeers = options.maxRooms * 4 + 64;

  std::ofstream file;
  if (!logFile.empty()) {
    file.open(logFile, std::ios::app);
    if (!file) {
      std::cerr << "stuntline-server: cannot write the log file " << logFile << '\n';
      return 1;
    }
  }
  std::ostream& out = logFile.empty() ? std::cerr : file;
  std::mutex outMutex;
  options.log = [&](std::string_view line) {
    std::lock_guard lock(outMutex);
    out << line << std::endl;
  };

  // The stop signals are taken by a waiting thread, not by a handler, so nothing global
  // is needed to ask the server loop to stop.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  auto server = RoomServer::create(options, &error);
  if (!server) {
    std::cerr << "stuntline-server: " << error << '\n';
    return 1;
  }
  options.log("room server: listening on UDP port " + std::to_string(server->port()));

  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    options.log(std::string("room server: stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    stop = true;
  });
  server->run(stop);
  waiter.join();
  const ServerStats s = server->stats();
  options.log("room server: stopped after " + std::to_string(s.messagesIn) + " messages in, " +
              std::to_string(s.messagesOut) + " out, " + std::to_string(s.dropped()) + " dropped");
  return 0;
}
