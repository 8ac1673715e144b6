// What the stored-preferences tests share: a fresh folder per test, the reports a store
// makes, a file's bytes, another connection holding the file's lock, and running checks
// as an unprivileged user (the tests may run as root, whom file permissions do not stop).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs/SqlitePreferenceStore.hpp"

namespace stuntline::test {

namespace fs = std::filesystem;

inline std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool mentions(const std::string& line, const std::string& text) {
  return line.find(text) != std::string::npos;
}

// Another connection (another game, or a tool) holding the file's write lock.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(raw);
    if (sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "could not lock " << file << ": " << sqlite3_errmsg(raw);
  }
  // Ends the transaction; safe to call from inside another connection's wait.
  void release() {
    if (db_ && !sqlite3_get_autocommit(db_.get()))
      sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Close> db_;
};

// The checks in body, run with the permissions of an ordinary user: as root, in a child
// process that has become "nobody" (which must be able to reach the folder: chown it
// first); otherwise right here. A failed check in the child prints as usual and fails
// the test through the child's exit status.
inline constexpr uid_t kNobody = 65534;

inline void asOrdinaryUser(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  std::cout.flush();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    body();
    std::cout.flush();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the checks run as an ordinary user failed (see above), status " << status;
}

// A fresh folder per test; file is in a subfolder the store makes on first use.
class PrefsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    dir = fs::temp_directory_path() / ("stuntline-prefs-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "sub" / "prefs.db";
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& p : {dir, dir / "sub"})
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  // Lets the ordinary user of asOrdinaryUser own the test's folder.
  void giveFolderToOrdinaryUser() {
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  }
  std::unique_ptr<SqlitePreferenceStore> open(PreferenceFileSettings settings = {}) {
    return std::make_unique<SqlitePreferenceStore>(
        file, [this](const std::string& l) { reports.push_back(l); }, std::move(settings));
  }
  fs::path dir, file;
  std::vector<std::string> reports;
};

}  // namespace stuntline::test
