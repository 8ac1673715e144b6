// A file-system layer for SQLite that passes everything to SQLite's default one, except
// that its writes can be made to fail as on a full disk, and that its sleeps (SQLite's
// waits for a lock held by another connection) take no time: they are added up and
// handed to a hook, so a test can count how long a write would have waited and act at
// a given point of that wait.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <string>

namespace stuntline::test {

class TestVfs {
 public:
  using SleepHook = std::function<void(std::chrono::microseconds sleptSoFar)>;

  // Registers the layer under name (not as the default).
  explicit TestVfs(std::string name);
  ~TestVfs();
  TestVfs(const TestVfs&) = delete;
  TestVfs& operator=(const TestVfs&) = delete;

  const std::string& name() const { return name_; }
  // While on, every write to any file fails with SQLITE_FULL.
  void setDiskFull(bool full) { diskFull_ = full; }
  bool diskFull() const { return diskFull_; }
  void onSleep(SleepHook hook) { onSleep_ = std::move(hook); }
  std::chrono::microseconds slept() const { return slept_; }

 private:
  struct File;
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
  static int sleep(sqlite3_vfs* vfs, int microseconds);
  static TestVfs& of(sqlite3_vfs* vfs) { return *static_cast<TestVfs*>(vfs->pAppData); }

  std::string name_;
  sqlite3_vfs* real_;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  bool diskFull_ = false;
  SleepHook onSleep_;
  std::chrono::microseconds slept_{0};
};

}  // namespace stuntline::test
