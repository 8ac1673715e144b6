// prefs_kill_writer: starts a process that writes stored preferences as fast as it can
// (increasing ints under 50 keys, then "last"), telling this one through a pipe each
// value once both writes have returned stored, and kills it with SIGKILL at a random
// moment, again and again. After each kill it checks that the file is not damaged
// (integrity_check, and the store opens it without a word) and that every acknowledged
// value is in the file.
//   prefs_kill_writer [--kills N] [--seed S] [--dir DIR]
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/prefs/SqlitePreferenceStore.hpp"

namespace {

namespace fs = std::filesystem;
using stuntline::SqlitePreferenceStore;

constexpr int kKeys = 50;
std::string keyOf(int i) {
  std::string k = "k";
  k += std::to_string(i % kKeys);
  return k;
}

[[noreturn]] void writeUntilKilled(const fs::path& file, int ack) {
  bool trouble = false;
  SqlitePreferenceStore store(file, [&](const std::string&) { trouble = true; });
  for (int i = store.getInt("last", -1) + 1;; ++i) {
    store.setInt(keyOf(i), i);
    store.setInt("last", i);
    // Acknowledged only when both writes are in the file.
    if (trouble || store.pendingChanges() != 0) ::_exit(3);
    if (::write(ack, &i, sizeof i) != sizeof i) ::_exit(1);
  }
}

// "ok" for a sound file, and for none at all (a writer killed before it made one).
std::string integrityOf(const fs::path& file) {
  if (!fs::exists(file)) return "ok";
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    else
      verdict = sqlite3_errmsg(db);
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return verdict;
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 10;
  unsigned seed = std::random_device{}();
  fs::path dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--kills")
      kills = std::atoi(argv[i + 1]);
    else if (a == "--seed")
      seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (a == "--dir")
      dir = argv[i + 1];
    else {
      std::cerr << "usage: prefs_kill_writer [--kills N] [--seed S] [--dir DIR]\n";
      return 2;
    }
  }
  const bool ownDir = dir.empty();
  if (ownDir) dir = fs::temp_directory_path() / ("stuntline-kill-writer-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.db";
  std::mt19937 random(seed);
  // From the writer's start, so that some kills land while it opens the file.
  std::uniform_int_distribution<int> killAfterMicroseconds(0, 40000);

  int lost = 0, damaged = 0, acknowledged = 0, killedMidRun = 0;
  int lastAck = -1;
  for (int k = 0; k < kills; ++k) {
    int acks[2];
    if (::pipe(acks) != 0) return 2;
    const pid_t writer = ::fork();
    if (writer < 0) return 2;
    if (writer == 0) {
      ::close(acks[0]);
      writeUntilKilled(file, acks[1]);
    }
    ::close(acks[1]);
    ::usleep(static_cast<useconds_t>(killAfterMicroseconds(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    if (WIFSIGNALED(status)) ++killedMidRun;
    std::vector<int> got;
    for (int v; ::read(acks[0], &v, sizeof v) == sizeof v;) got.push_back(v);
    ::close(acks[0]);
    acknowledged += static_cast<int>(got.size());
    if (!got.empty()) lastAck = got.back();

    const std::string integrity = integrityOf(file);
    std::vector<std::string> reports;
    SqlitePreferenceStore store(file, [&](const std::string& l) { reports.push_back(l); });
    const bool fileDamaged = integrity != "ok" || !reports.empty() || !store.setAside().empty();
    int missing = store.getInt("last", -1) < lastAck ? 1 : 0;
    for (int i = std::max(0, lastAck - kKeys + 1); i <= lastAck; ++i)
      if (store.getInt(keyOf(i), -1) < i) ++missing;
    if (fileDamaged) {
      ++damaged;
      std::cerr << "kill " << k + 1 << ": damaged file (integrity: " << integrity << ")";
      for (const auto& r : reports) std::cerr << "; " << r;
      std::cerr << '\n';
    }
    if (missing) {
      lost += missing;
      std::cerr << "kill " << k + 1 << ": " << missing << " acknowledged writes missing, last acknowledged "
                << lastAck << ", stored " << store.getInt("last", -1) << '\n';
    }
  }
  std::cout << "kills: " << kills << " (" << killedMidRun
            << " by SIGKILL), acknowledged writes: " << acknowledged
            << ", last acknowledged value: " << lastAck << ", acknowledged writes lost: " << lost
            << ", damaged files: " << damaged << ", seed: " << seed << '\n';
  if (ownDir) fs::remove_all(dir);
  return lost == 0 && damaged == 0 ? 0 : 1;
}
