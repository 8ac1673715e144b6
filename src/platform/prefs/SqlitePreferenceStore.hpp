// Stored preferences in an SQLite file, one row per key with its type. Every write is
// committed (WAL, synchronous FULL) before the call returns, so a killed process keeps
// everything it was told was stored; reads are served from memory. A damaged or
// unreadable file is moved aside under a new name, reported once, and the store starts
// empty instead of failing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/prefs/MemoryPreferenceStore.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace stuntline {

class SqlitePreferenceStore : public MemoryPreferenceStore {
 public:
  using Report = std::function<void(const std::string&)>;
  // Opens (or creates) the file and its folder. Throws std::runtime_error only when no
  // file can be made there at all.
  SqlitePreferenceStore(std::filesystem::path file, Report report);
  ~SqlitePreferenceStore() override;

  // $XDG_DATA_HOME/stuntline/prefs.db, else ~/.local/share/stuntline/prefs.db.
  static std::filesystem::path defaultPath();
  const std::filesystem::path& file() const { return file_; }
  // Where a damaged file was moved, if one was.
  const std::filesystem::path& setAside() const { return setAside_; }

 protected:
  void persist(std::string_view key, const Value* value) override;
  void persistClear() override;

 private:
  bool tryOpen(std::string& why);
  void close();
  void moveAside();
  void exec(const char* sql);

  std::filesystem::path file_;
  std::filesystem::path setAside_;
  Report report_;
  struct CloseDb {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
  std::unique_ptr<sqlite3, CloseDb> db_;
  Statement upsert_;
  Statement remove_;
};

}  // namespace stuntline
