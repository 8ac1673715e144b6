// stuntline-verifier: a verification worker of the records service. It takes submitted
// rides from the queue in Redis (as a consumer of its own name in the workers' group),
// replays each with the game's own simulation headless, and settles it: accepted into the
// level's boards, or refused with the reason. As many run as wanted, on one machine or
// many; an entry a worker holds too long (it died) is claimed by another.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "CommandLine.hpp"
#include "RideVerifier.hpp"
#include "WorkerLoop.hpp"
#include "platform/net/RecordStore.hpp"
#include "platform/net/RecordsClient.hpp"

namespace {

// Runs in one of two modes chosen by the command line. With --claim it measures each ride file,
// prints the claims and ends without touching Redis. Otherwise it connects to Redis and calls
// verifyOne in a loop with one verifier and one tally, until a signal sets the stop flag or, with
// --until-empty, the queue is empty. Errors of a single turn are retried, while a failed start
// ends the process with 1.
constexpr const char* kUsage =
    "usage: stuntline-verifier --redis H:P [--redis-prefix P] [--name NAME]\n"
    "                          [--claim-after-ms N] [--until-empty] [--log FILE]\n"
    "                          [--content DIR] [--generated DIR] [--hold-ms N] [--help]\n"
    "       stuntline-verifier --claim RIDEFILE... [--content DIR] [--generated DIR]\n"
    "\n"
    "  --claim RIDEFILE...\n"
    "                    play each ride and print the claim a truthful game makes for it,\n"
    "                    RIDEFILE,VERSION,SCORE,TIMEMS,HASH (as stuntline-records\n"
    "                    --load-burst takes them); nothing else is done\n"
    "  --redis H:P       the Redis server holding the records\n"
    "  --redis-prefix P  the records' key prefix (default stuntline)\n"
    "  --name NAME       this worker's name in the workers' group (default host:pid)\n"
    "  --claim-after-ms N\n"
    "                    take over a submission another worker has held this long\n"
    "                    without settling it (default 30000)\n"
    "  --until-empty     stop once the queue holds nothing (else run until SIGTERM)\n"
    "  --log FILE        append the log to FILE instead of standard error\n"
    "  --content DIR     the game's content folder (default the built-in one)\n"
    "  --generated DIR   the game's generated content folder\n"
    "  --hold-ms N       wait N ms after taking each submission before replaying it\n"
    "                    (to see a worker stopped in the middle of one)\n";

// The handler only sets this flag. The loop reads it between turns, so a submission in hand is
// finished first.
std::atomic<bool> stopping{false};
void onSignal(int) { stopping = true; }

}  // namespace

int main(int argc, char** argv) {
  using namespace stuntline;
  std::string name;
  long claimAfterMs = 30000, holdMs = 0;
  bool untilEmpty = false;
  std::vector<std::string> claimFiles;
  GameOptions game;
  RedisServiceOptions common;
  CommandLine cli("stuntline-verifier", kUsage, std::vector<std::string>(argv + 1, argv + argc), std::cout,
                  std::cerr);
  while (cli.next()) {
    if (cli.common(common)) continue;
    if (cli.is("--name")) {
      name = cli.value();
    } else if (cli.is("--claim-after-ms")) {
      // Milliseconds, up to 24 hours (86400000). The least is 1 here, while --hold-ms also takes
      // 0, which means no wait.
      cli.number(1, 86400000, claimAfterMs);
    } else if (cli.is("--hold-ms")) {
      cli.number(0, 86400000, holdMs);
    } else if (cli.is("--claim")) {
      claimFiles.push_back(cli.value());
      for (auto& file : cli.words(false)) claimFiles.push_back(std::move(file));
    } else if (cli.is("--until-empty")) {
      untilEmpty = true;
    } else if (cli.is("--content")) {
      game.content = cli.value();
    } else if (cli.is("--generated")) {
      game.generated = cli.value();
    } else {
      cli.unknown();
    }
  }
  if (const auto status = cli.exitStatus()) return *status;
  const std::string& redis = common.redis;
  const std::string& prefix = common.prefix;
  const std::string& logFile = common.logFile;
  // This comes before the address is checked, so --claim works without --redis.
  if (!claimFiles.empty()) {
    RideVerifier verifier(game);
    int status = 0;
    for (const std::string& file : claimFiles) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string why;
      // The buffer iterators leave the stream's state alone, so `in` still tells whether the file
      // opened; an empty file goes on to measure().
      const auto claim = in ? verifier.measure(bytes, &why) : std::nullopt;
      if (!claim) {
        std::cerr << "stuntline-verifier: " << file << ": " << (in ? why : "cannot be read") << '\n';
        // One bad file makes the exit status 1, but the files after it are still played.
        status = 1;
        continue;
      }
      // Claims go to standard output and faults to standard error, so the output can be fed on by
      // itself. A ride whose end is not 1 is still printed, with a mark.
      std::cout << file << ',' << claim->version << ',' << claim->score << ',' << claim->timeMs << ','
                << claim->hash << (claim->end == 1 ? "" : " (not a win)") << '\n';
    }
    return status;
  }
  const auto where = net::splitHostPort(redis);
  if (!where) {
    cli.fault("--redis takes HOST:PORT", true);
    return *cli.exitStatus();
  }
  if (name.empty()) {
    // The buffer starts as zeros and gethostname gets only 63 of its 64 bytes, so a cut-off name
    // still ends in a null. The process id keeps workers on one host apart: host "box" and pid 812
    // give "box:812".
    char host[64] = {};
    gethostname(host, sizeof host - 1);
    name = std::string(host) + ":" + std::to_string(getpid());
  }
  std::ofstream logOut;
  if (!logFile.empty()) logOut.open(logFile, std::ios::app);
  std::ostream& log = logFile.empty() ? std::cerr : logOut;
  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);

  std::string error;
  // A failure to connect at the start ends the worker; only errors inside the loop are retried.
  auto store = net::RecordStore::connect({where->first, where->second, prefix}, &error);
  if (!store) {
    std::cerr << "stuntline-verifier: " << error << '\n';
    return 1;
  }
  try {
    RideVerifier verifier(game);
    log << "verifier " << name << ": taking submissions from Redis " << redis << std::endl;
    WorkerOptions worker;
    worker.name = name;
    worker.claimAfter = std::chrono::milliseconds(claimAfterMs);
    worker.hold = std::chrono::milliseconds(holdMs);
    WorkerTally tally;
    const auto start = std::chrono::steady_clock::now();
    while (!stopping) {
      try {
        // The wait also bounds how long an idle worker takes to notice a stop signal. queued() is
        // asked only with --until-empty and after a turn that took nothing; if it is not 0, the
        // loop goes on.
        if (!verifyOne(*store, verifier, worker, std::chrono::milliseconds(untilEmpty ? 200 : 1000), tally,
                       log) &&
            untilEmpty && store->queued() == 0)
          break;
      } catch (const std::runtime_error& e) {
        // Errors from queued() land here too. The pause keeps a worker from spinning while Redis
        // does not answer.
        log << "verifier " << name << ": " << e.what() << "; trying again in a second" << std::endl;
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    log << "verifier " << name << ": stopping; settled " << tally.accepted << " accepted and "
        << tally.refused << " refused in " << seconds << " s (" << tally.settledBefore
        << " settled before by another worker, " << tally.leftPending << " left pending)" << std::endl;
  } catch (const std::exception& e) {
    // Reached when the verifier cannot be built, or by an exception that is not a runtime_error.
    // It goes to standard error even when --log names a file.
    std::cerr << "stuntline-verifier: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
