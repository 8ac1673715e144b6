// stuntline-records: the records service's front. Games connect to it on a UDP port of
// its own to submit their best rides, ask after verdicts, read the boards and fetch rides
// to race; submissions are queued in Redis for the verification workers
// (stuntline-verifier). Runs until SIGTERM or SIGINT.
//   --load-burst N LEVEL=FILE...  instead of serving, queues N submissions of the given
//                                 rides under made-up players (no checks), for measuring
//                                 how fast the workers drain the queue; prints how many
#include <signal.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>

#include "CommandLine.hpp"
#include "platform/net/RecordStore.hpp"
#include "platform/net/RecordsClient.hpp"
#include "platform/net/RecordsServer.hpp"

namespace {

// The port and per-minute defaults quoted here repeat the starting values set in main, and nothing
// ties the two together, so a change to one has to be made in the other by hand.
constexpr const char* kUsage =
    "usage: stuntline-records --redis H:P [--redis-prefix P] [--port N] [--address A]\n"
    "                         [--per-minute N] [--log FILE] [--help]\n"
    "       stuntline-records --redis H:P [--redis-prefix P] --load-burst N CLAIM...\n"
    "\n"
    "  --redis H:P       the Redis server that keeps the records (with its append-only file,\n"
    "                    so the boards outlive a restart: scripts/redis)\n"
    "  --redis-prefix P  the records' key prefix (default stuntline)\n"
    "  --port N          UDP port to listen on (default 7360)\n"
    "  --address A       address to listen on (default 0.0.0.0)\n"
    "  --per-minute N    submissions one player may make a minute (default 6)\n"
    "  --log FILE        append the log to FILE instead of standard error\n"
    "  --load-burst N CLAIM...\n"
    "                    queue N submissions spread over the claims, each CLAIM being\n"
    "                    RIDEFILE,VERSION,SCORE,TIMEMS,HASH; each under a player of its own\n";

// At file scope because a signal handler receives nothing but the signal number, and atomic
// because the handler sets it while the server loop is reading it.
std::atomic<bool> stopping{false};
// Only stores the flag; the closing log line and the cleanup happen in main once run() has
// returned, since little else may be done inside a handler.
void onSignal(int) { stopping = true; }

// Keeps empty fields: "a,,b" gives three parts, the middle one empty, and an empty text gives one
// empty part. The caller's count of five therefore means exactly four commas.
std::vector<std::string> split(const std::string& s, char c) {
  std::vector<std::string> out(1);
  for (const char ch : s) {
    if (ch == c)
      out.emplace_back();
    else
      out.back() += ch;
  }
  return out;
}

// Queues `count` submissions of the claims in turn, each under a player of its own.
int loadBurst(stuntline::net::RecordStore& store, long count, const std::vector<std::string>& claimTexts) {
  using stuntline::net::RecordClaim;
  // Every claim is parsed and its file read before anything is queued, so a mistake in the last
  // claim leaves the queue untouched.
  std::vector<RecordClaim> claims;
  for (const std::string& text : claimTexts) {
    const auto parts = split(text, ',');
    long score = 0, time = 0;
    // The count is tested first, as parts[2] and parts[3] exist only when there are five. The
    // upper bound of 1 << 30 keeps both numbers within an int for the casts below.
    if (parts.size() != 5 || !stuntline::parseNumber(parts[2], 0, 1 << 30, score) ||
        !stuntline::parseNumber(parts[3], 1, 1 << 30, time)) {
      std::cerr << "stuntline-records: a claim is RIDEFILE,VERSION,SCORE,TIMEMS,HASH, not '" << text << "'\n";
      return 2;
    }
    // Opened as binary so the ride's bytes reach the claim unaltered.
    std::ifstream in(parts[0], std::ios::binary);
    if (!in) {
      std::cerr << "stuntline-records: cannot read " << parts[0] << '\n';
      return 2;
    }
    RecordClaim c;
    c.ride.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The level from the file's name: ".../Level7.ride" or ".../Level7_3star.ride".
    std::string base = parts[0].substr(parts[0].find_last_of('/') + 1);
    // For "rides/Level7_3star.ride" the base is "Level7_3star.ride" and the cut at the first '_'
    // leaves "Level7". A path without a slash also works: npos + 1 wraps to 0 and keeps the whole
    // text.
    c.level = base.substr(0, base.find_first_of("_."));
    c.version = parts[1];
    c.score = static_cast<int>(score);
    c.timeMs = static_cast<int>(time);
    c.hash = parts[4];
    claims.push_back(std::move(c));
  }
  // Also guards the modulo by claims.size() in the loop below.
  if (claims.empty()) {
    std::cerr << "stuntline-records: --load-burst needs at least one claim\n";
    return 2;
  }
  for (long i = 0; i < count; ++i) {
    // A copy, so the player and nick set below never touch the template. With two claims and a
    // count of five, the claims are taken in the order 0, 1, 0, 1, 0.
    RecordClaim c = claims[static_cast<std::size_t>(i) % claims.size()];
    // Room for 32 hexadecimal digits and the closing zero; the first player is 31 zeros and a 1.
    char player[33];
    std::snprintf(player, sizeof player, "%032lx", i + 1);
    c.player = player;
    c.nick = "Burst " + std::to_string(i + 1);
    store.enqueue(c);
  }
  std::cout << "queued " << count << " submissions of " << claims.size() << " rides; the queue holds "
            << store.queued() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stuntline::net;
  std::string address = "0.0.0.0";
  // A burst of -1 means the option was not given; the option itself accepts nothing below 1, so
  // the test further down tells the two apart.
  long port = 7360, perMinute = 6, burst = -1;
  std::vector<std::string> claims;
  stuntline::RedisServiceOptions common;
  stuntline::CommandLine cli("stuntline-records", kUsage, std::vector<std::string>(argv + 1, argv + argc),
                             std::cout, std::cerr);
  while (cli.next()) {
    if (cli.common(common)) continue;
    if (cli.is("--address")) {
      address = cli.value();
    } else if (cli.is("--port")) {
      cli.number(0, 65535, port);
    } else if (cli.is("--per-minute")) {
      cli.number(1, 100000, perMinute);
    } else if (cli.is("--load-burst")) {
      // The claims are read only once the count has been accepted.
      if (cli.number(1, 10000000, burst)) claims = cli.words(true);
    } else {
      cli.unknown();
    }
  }
  const auto where = splitHostPort(common.redis);
  // Skipped when a status is already set, so a request for help or an earlier mistake is not
  // followed by a second complaint about --redis.
  if (!cli.exitStatus() && !where) cli.fault("--redis takes HOST:PORT", true);
  // Has to stay ahead of the use of `where` below, which is empty when the Redis address could not
  // be split.
  if (const auto status = cli.exitStatus()) return *status;
  const std::string& prefix = common.prefix;
  const std::string& logFile = common.logFile;
  std::string error;
  auto store = RecordStore::connect({where->first, where->second, prefix}, &error);
  if (!store) {
    std::cerr << "stuntline-records: " << error << '\n';
    return 1;
  }
  // Leaves before a UDP port is opened, so a burst needs only Redis.
  if (burst > 0) return loadBurst(*store, burst, claims);

  std::ofstream logOut;
  if (!logFile.empty()) logOut.open(logFile, std::ios::app);
  std::mutex logMutex;
  RecordsServerOptions options;
  options.address = address;
  options.port = static_cast<std::uint16_t>(port);
  options.submissionsPerMinute = static_cast<int>(perMinute);
  // Holds logFile, logOut and logMutex by reference; they are declared before the server and so
  // are destroyed after it. The mutex keeps lines from different threads whole.
  options.log = [&](std::string_view line) {
    std::lock_guard lock(logMutex);
    (logFile.empty() ? std::cerr : logOut) << line << std::endl;
  };
  // The store passes to the server here and must not be used through `store` afterwards.
  auto server = RecordsServer::listen(options, std::move(store), &error);
  if (!server) {
    std::cerr << "stuntline-records: " << error << '\n';
    return 1;
  }
  // Until this point a stop signal has its default effect and simply ends the process.
  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);
  options.log("records: listening on UDP " + address + ":" + std::to_string(server->port()) +
              ", records kept in Redis " + common.redis);
  // The port for whoever started this (tests start it on port 0).
  std::cout << "port " << server->port() << std::endl;
  // Blocks here, watching the flag that onSignal sets.
  server->run(stopping);
  const RecordsFigures& f = server->figures();
  options.log("records: stopping after " + std::to_string(f.requests) +
              " requests: " + std::to_string(f.queued) + " submissions queued, " + std::to_string(f.refused) +
              " refused, " + std::to_string(f.malformed) + " malformed");
  return 0;
}
