// stuntline-server: the dedicated room server. Runs until SIGTERM or SIGINT, then says
// goodbye to every peer and exits 0. One line of figures a minute goes to the log.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/BikeStateFormat.hpp"
#include "platform/net/EmbeddedServer.hpp"
#include "platform/net/LocalLobby.hpp"
#include "platform/net/RedisLobby.hpp"
#include "platform/net/RoomServer.hpp"

namespace {

// The ranges named here are checked again, with their own messages, in main's option loop; change
// both together.
constexpr const char* kUsage =
    "usage: stuntline-server [--port N] [--max-rooms N] [--log FILE] [--round-us N]\n"
    "                        [--max-peers-per-address N] [--figures-seconds N] [--shards N]\n"
    "                        [--public-address A] [--pin] [--redis H:P] [--redis-prefix P]\n"
    "                        [--balance-rooms] [--max-rooms-per-address N]\n"
    "                        [--room-create-rate R] [--room-create-burst N]\n"
    "                        [--lone-room-seconds N]\n"
    "                        [--help]\n"
    "\n"
    "  --port N        UDP port to listen on (default 7350)\n"
    "  --max-rooms N   most rooms open at once in each shard, 1..1000 (default 256);\n"
    "                  a shard takes four connections a room and 64 more for the\n"
    "                  lobby, and one socket serves at most 4,095 connections\n"
    "  --log FILE      append the log to FILE instead of standard error\n"
    "  --round-us N    shortest receive-and-send round in microseconds (default 1000)\n"
    "  --max-peers-per-address N\n"
    "                  connection slots one IP address may hold (default 64)\n"
    "  --figures-seconds N\n"
    "                  seconds between two figures lines (default 60)\n"
    "  --shards N      room shards, each a thread with a socket of its own, on ports\n"
    "                  PORT .. PORT+N-1 (default 1); they share one lobby\n"
    "  --public-address A\n"
    "                  the address clients reach this machine at, named when a client\n"
    "                  is sent to the shard that holds its room (default 127.0.0.1)\n"
    "  --pin           run shard i on the i-th processor this process may use\n"
    "  --redis H:P     share one lobby with the other server processes that use the\n"
    "                  Redis server at H:P (room names unique across all of them)\n"
    "  --redis-prefix P  the lobby's key prefix in Redis (default stuntline)\n"
    "  --balance-rooms a new room goes to the shard (of any process sharing the lobby)\n"
    "                  that holds markedly fewer, for clients that all come in at one\n"
    "                  address; off by default\n"
    "  --max-rooms-per-address N\n"
    "                  rooms the players of one IP address may be in at once, 1..1000\n"
    "                  (default 4)\n"
    "  --room-create-rate R\n"
    "                  rooms one IP address may create a second, sustained, 0.001..1000\n"
    "                  (default 0.2: one every 5 s)\n"
    "  --room-create-burst N\n"
    "                  rooms one IP address may create at once, 1..1000 (default 4)\n"
    "  --lone-room-seconds N\n"
    "                  a room that has held one player alone this long is closed and the\n"
    "                  player taken out of it, 0..86400; 0 never (default 600)\n";

// Accepts a number only if it fills the whole text: "12x" stops at the x, and an empty text or a
// number too large for a long fails in from_chars. `out` is written before the range is tested, so
// "70000" against a maximum of 65535 returns false but leaves 70000 behind; use `out` only after
// true.
bool parseNumber(const std::string& s, long min, long max, long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= min && out <= max;
}

// Works as parseNumber does, and both bounds are inclusive. "nan" parses, but fails the
// comparisons and is refused; "inf" fails the upper bound.
bool parseDecimal(const std::string& s, double min, double max, double& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= min && out <= max;
}

// Processors this process may run on, in order.
std::vector<int> allowedCpus() {
  std::vector<int> out;
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 means the calling thread. On failure the list stays empty, which runShards treats
  // as no pinning rather than as an error.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) out.push_back(c);
  return out;
}

// Several shards on threads of their own, sharing one lobby; the main thread waits for
// the stop signal.
int runShards(const stuntline::net::ServerOptions& base, int shards, bool pin,
              std::shared_ptr<stuntline::net::Lobby> lobby, const sigset_t& stopSignals) {
  using namespace stuntline::net;
  // Empty without --pin and also when the processors could not be read; both lead to a processor
  // of -1 below.
  const std::vector<int> cpus = pin ? allowedCpus() : std::vector<int>{};
  std::vector<std::unique_ptr<EmbeddedServer>> running;
  for (int i = 0; i < shards; ++i) {
    // Each shard gets its own copy of the options, as the port and the log differ from shard to
    // shard.
    ServerOptions o = base;
    // From 7350, shard 2 listens on 7352. Port 0 must stay 0 for each shard, so that the system
    // picks a free one every time instead of shard 1 asking for port 1.
    o.port = base.port == 0 ? 0 : static_cast<std::uint16_t>(base.port + i);
    // The same lobby goes to every shard; this shared pointer is what makes them one service to
    // the players.
    o.lobby = lobby;
    // The base log and the index are captured by value, because the lambda is used on after this
    // turn of the loop has ended. Shard 2's lines begin with "[shard 2] ".
    o.log = [log = base.log, i](std::string_view line) {
      log("[shard " + std::to_string(i) + "] " + std::string(line));
    };
    std::string error;
    // Wraps round when there are more shards than processors: with processors 0 and 2 allowed,
    // three shards get 0, 2 and 0.
    const int cpu = cpus.empty() ? -1 : cpus[static_cast<std::size_t>(i) % cpus.size()];
    // Pushed before it is tested, so a failed start leaves a null at the back. The return below
    // then destroys the vector, and with it the shards already started.
    running.push_back(EmbeddedServer::start(o, &error, cpu));
    if (!running.back()) {
      std::cerr << "stuntline-server: shard " << i << ": " << error << '\n';
      return 1;
    }
    // Asks the shard for its port instead of printing o.port, which may be 0.
    o.log("room server: listening on UDP port " + std::to_string(running.back()->port()) +
          (cpu >= 0 ? " on processor " + std::to_string(cpu) : std::string()));
  }
  int sig = 0;
  // Works because main blocked both signals before any shard thread was started; the threads
  // inherit that mask, so the signal stays pending until it is taken here.
  sigwait(&stopSignals, &sig);
  base.log(std::string("room server: stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
  // All shards are told to stop before any figures are read, so one is not still counting traffic
  // while another is being added up.
  for (auto& s : running) s->stop();
  ServerStats total;
  for (auto& s : running) {
    const ServerStats st = s->stats();
    total.messagesIn += st.messagesIn;
    total.messagesOut += st.messagesOut;
    // Five kinds of dropped input are folded into this one field, which the closing line prints as
    // "dropped": 3 malformed and 2 rate-limited messages show as 5.
    total.malformed += st.malformed + st.refused + st.rateLimited + st.cutDatagrams + st.refusedConnects;
  }
  // The shards are destroyed before the closing line is written, so "stopped" is the last word in
  // the log about them.
  running.clear();
  base.log("room server: stopped after " + std::to_string(total.messagesIn) + " messages in, " +
           std::to_string(total.messagesOut) + " out, " + std::to_string(total.malformed) + " dropped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stuntline::net;
  ServerOptions options;
  // A racing bike's compact state is relayed only when it reads back as one.
  options.checkPackedState = packedStateCheck(std::make_shared<stuntline::race::BikeStatePacker>());
  std::string logFile;
  long shards = 1;
  bool pin = false;
  RedisLobbyOptions redis;
  bool useRedis = false;
  // The index is also moved on by value(), so an option and its value are used up in a single
  // turn.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as it stands, even one that begins with dashes: "--log --pin" names
    // a file "--pin". With nothing left it prints the usage and exits with status 2, so callers
    // need no check of their own.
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
      // Port 0 is allowed and leaves the choice to the system; the port really taken is logged
      // once the socket is open.
      if (!parseNumber(v, 0, 65535, n)) {
        std::cerr << "stuntline-server: --port takes 0..65535, not '" << v << "'\n";
        return 2;
      }
      options.port = static_cast<std::uint16_t>(n);
    } else if (a == "--max-rooms") {
      const std::string v = value();
      // The upper limit follows from the connection slots worked out after the loop: 1000 rooms
      // need 1000 * 4 + 64 = 4064, under the 4,095 one socket can serve, whereas 1008 rooms would
      // need 4096.
      if (!parseNumber(v, 1, 1000, n)) {
        std::cerr << "stuntline-server: --max-rooms takes 1..1000 (rooms in one shard), not '" << v << "'\n";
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
    } else if (a == "--shards") {
      const std::string v = value();
      // Parsed straight into `shards`; a value out of range may be written there, but the program
      // returns at once.
      if (!parseNumber(v, 1, 64, shards)) {
        std::cerr << "stuntline-server: --shards takes 1..64, not '" << v << "'\n";
        return 2;
      }
    } else if (a == "--public-address") {
      options.publicAddress = value();
    } else if (a == "--redis") {
      const std::string v = value();
      // Splits at the last colon, so a host that has colons itself survives: "::1:6379" gives host
      // "::1" and port 6379. A colon in first place means an empty host and is refused.
      const auto colon = v.rfind(':');
      long port = 0;
      if (colon == std::string::npos || colon == 0 || !parseNumber(v.substr(colon + 1), 1, 65535, port)) {
        std::cerr << "stuntline-server: --redis takes HOST:PORT, not '" << v << "'\n";
        return 2;
      }
      redis.host = v.substr(0, colon);
      redis.port = static_cast<std::uint16_t>(port);
      useRedis = true;
    } else if (a == "--redis-prefix") {
      // Has an effect only together with --redis, as these options are read only when useRedis is
      // set; the order of the two does not matter.
      redis.prefix = value();
    } else if (a == "--max-rooms-per-address") {
      const std::string v = value();
      if (!parseNumber(v, 1, 1000, n)) {
        std::cerr << "stuntline-server: --max-rooms-per-address takes 1..1000, not '" << v << "'\n";
        return 2;
      }
      options.maxRoomsPerAddress = static_cast<std::size_t>(n);
    } else if (a == "--room-create-rate") {
      const std::string v = value();
      double r = 0;
      // The lower bound is above zero, so creation can be slowed to one room in 1000 seconds but
      // not switched off here.
      if (!parseDecimal(v, 0.001, 1000, r)) {
        std::cerr << "stuntline-server: --room-create-rate takes 0.001..1000 rooms a second, not '" << v
                  << "'\n";
        return 2;
      }
      options.roomCreateRate = r;
    } else if (a == "--room-create-burst") {
      const std::string v = value();
      if (!parseNumber(v, 1, 1000, n)) {
        std::cerr << "stuntline-server: --room-create-burst takes 1..1000, not '" << v << "'\n";
        return 2;
      }
      options.roomCreateBurst = static_cast<double>(n);
    } else if (a == "--lone-room-seconds") {
      const std::string v = value();
      // Zero is let through because it has a meaning of its own: lone rooms are never closed.
      if (!parseNumber(v, 0, 86400, n)) {
        std::cerr << "stuntline-server: --lone-room-seconds takes 0..86400, not '" << v << "'\n";
        return 2;
      }
      options.loneRoomSeconds = static_cast<double>(n);
    } else if (a == "--balance-rooms") {
      options.balanceRooms = true;
    } else if (a == "--pin") {
      pin = true;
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

  // Opened before any socket or Redis connection, so a path that cannot be written ends the
  // program with nothing yet to undo.
  std::ofstream file;
  if (!logFile.empty()) {
    file.open(logFile, std::ios::app);
    if (!file) {
      std::cerr << "stuntline-server: cannot write the log file " << logFile << '\n';
      return 1;
    }
  }
  // The destination is settled once, here; the log function below keeps a reference to it.
  std::ostream& out = logFile.empty() ? std::cerr : file;
  std::mutex outMutex;
  // Shards call this from their own threads, so the mutex keeps lines from mixing, and endl
  // flushes each one so the file is current if the process dies. It refers to locals of main, so
  // no server may outlive them.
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
  // Must come before any thread is created, since a new thread inherits this mask. A thread left
  // with the signals unblocked could receive SIGTERM with its default action, ending the process
  // without the orderly stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  // A single shard with Redis also goes through runShards, because that is where a lobby is handed
  // to the server.
  if (shards > 1 || useRedis) {
    std::shared_ptr<Lobby> lobby;
    if (useRedis) {
      // Assigned only now because options.log is not set until the options have been read.
      redis.log = options.log;
      lobby = RedisLobby::connect(redis, &error);
      if (!lobby) {
        std::cerr << "stuntline-server: " << error << '\n';
        return 1;
      }
    } else {
      // Shares rooms among the shards of this process alone.
      lobby = std::make_shared<LocalLobby>();
    }
    return runShards(options, static_cast<int>(shards), pin, std::move(lobby), stopSignals);
  }
  // The plain case: one server on the main thread, with no lobby passed in.
  auto server = RoomServer::create(options, &error);
  if (!server) {
    std::cerr << "stuntline-server: " << error << '\n';
    return 1;
  }
  options.log("room server: listening on UDP port " + std::to_string(server->port()));

  std::atomic<bool> stop{false};
  // Turns the blocked signal into a flag: sigwait returns, the reason is logged, and setting
  // `stop` makes run() below return. The captured locals stay valid because main joins this thread
  // before leaving.
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    options.log(std::string("room server: stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    stop = true;
  });
  server->run(stop);
  // Needed before `waiter` goes out of scope, as destroying a thread that is still joinable
  // terminates the program.
  waiter.join();
  // Read after the loop has ended, so the figures no longer change.
  const ServerStats s = server->stats();
  options.log("room server: stopped after " + std::to_string(s.messagesIn) + " messages in, " +
              std::to_string(s.messagesOut) + " out, " + std::to_string(s.dropped()) + " dropped");
  return 0;
}
