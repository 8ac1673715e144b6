// kill_banking: plays Level1 to its finish in the game, again and again, and kills it
// with SIGKILL at a random moment between the finish (the log line "Complete") and the
// win page, then checks that the stored progress holds all of the win or none of it:
// "score", "coins", "Lvl1", "Lvl2", "LevelCompleted" and the best run (rides/Level1.ride
// with "BestRide1" naming it) are either all as they were before the finish or all as a
// run that was not killed leaves them. The best run is checked once the game has started
// again (its start settles what a banking cut short left beside the kept run).
//
// Each run starts from the same stored state: a fresh install (the drive script checks
// the totals it banks) with a kept best run of Level1 that scores less than the script's
// ride. A first run that is not killed
// gives the state a whole win leaves, and how long its camera flight lasts on this machine;
// half of the kills land anywhere in that flight, the other half in its first 15 ms,
// where the banking is. The kills are counted by what they left on the disk: before the
// banking (nothing new), inside it (the new run written beside the kept one, with the
// stored preferences as before or already holding the win) and after it.
//   kill_banking --game STUNTLINE --drive level1_finish.drive --ride Level1.ride
//                [--kills N] [--jobs J] [--seed S]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/SqlitePreferenceStore.hpp"
#include "replay/BestRides.hpp"
#include "replay/Ride.hpp"
#include "storage/DataManager.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace stuntline;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kKeys = {"score", "coins", "Lvl1", "Lvl2", "LevelCompleted", "BestRide1"};

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The checked keys as text ("" for a missing one), and the kept run's identity ("" for none).
struct Stored {
  std::map<std::string, std::string> keys;
  std::string ride;
  bool operator==(const Stored&) const = default;
};

Stored readStored(const fs::path& dir) {
  Stored s;
  std::vector<std::string> reports;
  const SqlitePreferenceStore prefs(dir / "prefs.db", [&](const std::string& l) { reports.push_back(l); });
  for (const auto& key : kKeys) {
    std::string v;
    if (prefs.hasKey(key))
      v = prefs.getString(key).empty() ? std::to_string(prefs.getInt(key)) : prefs.getString(key);
    s.keys[key] = v;
  }
  for (const auto& r : reports) s.keys["report"] += r;
  const fs::path kept = dir / "rides" / "Level1.ride";
  if (fs::exists(kept)) s.ride = BestRides::identityOf(bytesOf(kept));
  return s;
}

bool stagedLeft(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir / "rides", ec))
    if (e.path().filename().string().find(".banking-") != std::string::npos) return true;
  return false;
}

std::string describe(const Stored& s) {
  std::string out;
  for (const auto& [k, v] : s.keys) out += k + "=" + (v.empty() ? "(none)" : v) + " ";
  return out + "ride=" + (s.ride.empty() ? "(none)" : s.ride);
}

// The stored state every run starts from.
void prepare(const fs::path& dir, const std::string& oldRide) {
  fs::remove_all(dir);
  fs::create_directories(dir / "rides");
  std::ofstream(dir / "rides" / "Level1.ride", std::ios::binary) << oldRide;
  SqlitePreferenceStore prefs(dir / "prefs.db", [](const std::string&) {});
  prefs.setString("BestRide1", BestRides::identityOf(oldRide));
  // The first start's level records, as the game writes them when its menu starts (each
  // worker builds them in a holder of its own).
  DataManagerStatics records;
  DataManager::OnStart(prefs, records, 1, {});
}

// A game process whose standard output and error come through a pipe.
class GameRun {
 public:
  explicit GameRun(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_adddup2(&files, out[1], 2);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    fd_ = out[0];
  }
  ~GameRun() {
    kill();
    if (fd_ >= 0) ::close(fd_);
  }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;
  bool started() const { return pid_ > 0; }
  // Reads output until a line contains `text` (true) or the game ends (false).
  bool waitFor(const std::string& text) {
    for (;;) {
      for (std::size_t at; (at = buffer_.find('\n')) != std::string::npos;) {
        const std::string line = buffer_.substr(0, at);
        buffer_.erase(0, at + 1);
        if (line.find(text) != std::string::npos) return true;
      }
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // The exit status, once the game ends by itself.
  int wait() {
    while (waitFor("\n")) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int fd_ = -1;
  std::string buffer_;
};

struct Options {
  std::string game, drive, ride;
  int kills = 100;
  int jobs = 6;
  unsigned seed = std::random_device{}();
};

std::vector<std::string> playArgs(const Options& o, const fs::path& dir) {
  return {o.game, "--headless", "--drive", o.drive, "--prefs", (dir / "prefs.db").string(), "--seed", "1"};
}

// The game started again and stopped at once: what its start makes of the folder.
bool restart(const Options& o, const fs::path& dir) {
  const fs::path script = dir / "start.drive";
  std::ofstream(script) << "frames 2\n";
  GameRun run({o.game, "--headless", "--drive", script.string(), "--prefs", (dir / "prefs.db").string()});
  return run.started() && run.wait() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--game")
      o.game = v;
    else if (a == "--drive")
      o.drive = v;
    else if (a == "--ride")
      o.ride = v;
    else if (a == "--kills")
      o.kills = std::atoi(v.c_str());
    else if (a == "--jobs")
      o.jobs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--seed")
      o.seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
    else {
      std::cerr << "kill_banking: unknown option " << a << '\n';
      return 2;
    }
  }
  if (o.game.empty() || o.drive.empty() || o.ride.empty()) {
    std::cerr
        << "usage: kill_banking --game STUNTLINE --drive SCRIPT --ride LEVEL1.ride [--kills N] [--jobs J] "
           "[--seed S]\n";
    return 2;
  }
  const fs::path root = fs::temp_directory_path() / ("stuntline-kill-banking-" + std::to_string(::getpid()));
  fs::remove_all(root);

  // The kept best run: the committed ride of Level1, scoring less than the script's ride.
  Ride old = readRide(o.ride);
  old.score = 1000;
  const std::string oldRide = encodeRide(old);

  // A whole run: the state before the finish and after the win, and the flight's length.
  const fs::path whole = root / "whole";
  prepare(whole, oldRide);
  const Stored before = readStored(whole);
  double flight = 0;
  {
    GameRun run(playArgs(o, whole));
    if (!run.started() || !run.waitFor("Complete")) {
      std::cerr << "kill_banking: the game did not reach the finish\n";
      return 2;
    }
    const auto finish = Clock::now();
    if (!run.waitFor("level end: the win page opens")) {
      std::cerr << "kill_banking: the game did not open the win page\n";
      return 2;
    }
    flight = std::chrono::duration<double>(Clock::now() - finish).count();
    if (const int status = run.wait(); status != 0) {
      std::cerr << "kill_banking: the whole run ended with status " << status << '\n';
      return 2;
    }
  }
  if (!restart(o, whole)) {
    std::cerr << "kill_banking: the game could not start again on the whole run's state\n";
    return 2;
  }
  const Stored after = readStored(whole);
  std::cout << "before the finish: " << describe(before) << "\nafter the win:     " << describe(after)
            << "\nfinish to win page: " << static_cast<int>(flight * 1000) << " ms\n";
  int failures = 0;
  if (after == before) {
    std::cerr << "kill_banking: the whole run banked nothing\n";
    ++failures;
  }
  if (after.keys.at("BestRide1") != after.ride) {
    std::cerr
        << "kill_banking: after the whole run the kept best run is not the one the stored preferences name\n";
    ++failures;
  }

  std::mutex m;
  std::atomic<int> next{0};
  int landedBefore = 0, landedDuring = 0, landedDuringCommitted = 0, landedAfter = 0;
  auto worker = [&] {
    for (int k; (k = next++) < o.kills;) {
      std::mt19937 random(o.seed + static_cast<unsigned>(k));
      const double span = k % 2 == 0 ? flight : std::min(flight, 0.015);
      const auto delay =
          std::chrono::duration<double>(std::uniform_real_distribution<double>(0, span)(random));
      const fs::path dir = root / ("kill-" + std::to_string(k));
      prepare(dir, oldRide);
      bool killed = false;
      {
        GameRun run(playArgs(o, dir));
        if (run.started() && run.waitFor("Complete")) {
          std::this_thread::sleep_for(delay);
          run.kill();
          killed = true;
        }
      }
      const Stored raw = readStored(dir);
      const bool staged = stagedLeft(dir);
      Stored rawKeys = raw;
      rawKeys.ride.clear();
      Stored beforeKeys = before, afterKeys = after;
      beforeKeys.ride.clear();
      afterKeys.ride.clear();
      const bool started = restart(o, dir);
      const Stored settled = readStored(dir);
      std::string trouble;
      if (!killed)
        trouble = "the game ended before its finish";
      else if (!started)
        trouble = "the game did not start again";
      else if (rawKeys != beforeKeys && rawKeys != afterKeys)
        trouble = "half banked in the stored preferences: " + describe(raw);
      else if (settled != before && settled != after)
        trouble = "half banked: " + describe(raw) + (staged ? " (a staged run beside it)" : "") +
                  "; after a start: " + describe(settled);
      else if (stagedLeft(dir))
        trouble = "a staged run is left after a start";
      const std::lock_guard<std::mutex> lock(m);
      if (!trouble.empty()) {
        ++failures;
        std::cerr << "kill " << k + 1 << " (" << static_cast<int>(delay.count() * 1e6)
                  << " us after the finish): " << trouble << '\n';
      } else if (staged) {
        ++landedDuring;
        if (rawKeys == afterKeys) ++landedDuringCommitted;
      } else if (raw == before) {
        ++landedBefore;
      } else {
        ++landedAfter;
      }
      fs::remove_all(dir);
    }
  };
  std::vector<std::thread> workers;
  for (int j = 0; j < o.jobs; ++j) workers.emplace_back(worker);
  for (auto& w : workers) w.join();
  std::cout << "kills: " << o.kills << ", landed before the banking: " << landedBefore
            << ", inside it: " << landedDuring << " (" << landedDuringCommitted
            << " of them after its transaction was stored, before the run was put in place)"
            << ", after it: " << landedAfter << ", half banked or failed: " << failures
            << ", seed: " << o.seed << '\n';
  fs::remove_all(root);
  return failures == 0 ? 0 : 1;
}
