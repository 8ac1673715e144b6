// One SQLite connection to a stored-preferences file: one row per key with its type.
// Opening checks the whole file, and every failure says whether SQLite found the file
// damaged (corrupt, or not a database at all) or could not use it for another reason
// (locked, read-only, full disk, missing folder), which the store handles differently.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/prefs/PendingChanges.hpp"
#include "platform/prefs/PreferenceTable.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace stuntline {

struct PreferenceFileSettings {
  // How long a write waits for another connection (another running game on the same
  // file) to finish its own write before it gives up. A game's writes take milliseconds,
  // so this outlasts any of them many times over, yet a file held by a stuck process
  // costs a pause of at most this long (later tries do not wait at all).
  std::chrono::milliseconds busyTimeout{5000};
  // The SQLite file-system layer the file is opened through; empty: SQLite's default.
  std::string vfs;
};

class PreferenceDatabaseError : public std::runtime_error {
 public:
  PreferenceDatabaseError(const std::string& what, int code, bool damaged)
      : std::runtime_error(what), code_(code), damaged_(damaged) {}
  // SQLite's extended result code.
  int code() const { return code_; }
  // SQLite read the file and found it corrupt or not a database.
  bool damaged() const { return damaged_; }
  // Another connection holds the lock.
  bool busy() const;

 private:
  int code_;
  bool damaged_;
};

class PreferenceDatabase {
 public:
  enum class Access {
    Write,     // opens or creates the file (WAL, synchronous FULL) and its table
    Read,      // an existing file, read only, with SQLite's usual locking
    Snapshot,  // an existing file nothing can write, read without making the files beside it
  };
  using Totals = std::map<std::string, int, std::less<>>;

  // Opens the file and checks it (quick_check). Throws PreferenceDatabaseError.
  PreferenceDatabase(const std::filesystem::path& file, Access access,
                     const PreferenceFileSettings& settings);
  ~PreferenceDatabase();
  PreferenceDatabase(const PreferenceDatabase&) = delete;
  PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

  // Every stored entry. Throws PreferenceDatabaseError.
  PreferenceTable readAll();
  // SQLite opened the file for reading only (the file system would not let it write).
  bool readOnly() const;
  void setBusyTimeout(std::chrono::milliseconds timeout);
  // Stores every change in one transaction, all or none, committed to the disk before it
  // returns. Additions read the file's value inside the transaction; the result holds the
  // total each one reached. Throws PreferenceDatabaseError.
  Totals store(const PendingChanges& changes);

 private:
  struct CloseDb {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  [[noreturn]] void fail(int code, const std::string& doing) const;
  void exec(const char* sql);
  Statement prepare(const char* sql);
  void checkWholeFile();
  bool hasTable();
  int storedInt(sqlite3_stmt* select, const std::string& key);
  void upsert(sqlite3_stmt* s, const std::string& key, const PreferenceValue& value);

  std::unique_ptr<sqlite3, CloseDb> db_;
  bool hasTable_ = false;
};

}  // namespace stuntline
