// Stored preferences in an SQLite file. Every write is committed (WAL, synchronous FULL)
// before the call returns, so a killed process keeps everything it was told was stored;
// reads are served from memory. Writes inside a PreferenceStore::Batch are committed in one
// transaction when the outermost batch closes.
//
// Nothing stored is ever lost or overwritten with defaults:
// - A file SQLite finds damaged (corrupt, not a database) is moved aside under a new
//   name, reported once, and the store starts from defaults in a new file. When it
//   cannot be moved, it is left alone and nothing is written this run.
// - Any other failure (locked by another process, read-only, full disk, missing folder)
//   leaves the file where it is and is reported once with the file's path; the store
//   plays on with the stored values if it could read them, else from defaults in memory.
//   Changes are kept in memory and stored when a later write, retryPendingWrites() or
//   the store's end finds the file writable; a file whose values were never read is not
//   written over.
// Two games on one file: a write waits for the other's (PreferenceFileSettings), and
// addInt adds inside one transaction, so neither overwrites the other's total.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/prefs/MemoryPreferenceStore.hpp"
#include "platform/prefs/PendingChanges.hpp"
#include "platform/prefs/PreferenceDatabase.hpp"

namespace stuntline {

class SqlitePreferenceStore : public MemoryPreferenceStore {
 public:
  using Report = std::function<void(const std::string&)>;
  // Opens (or creates) the file and its folder; never throws for what it finds there
  // (an empty path is refused with std::invalid_argument).
  SqlitePreferenceStore(std::filesystem::path file, Report report, PreferenceFileSettings settings = {});
  // A last try at storing what is pending, waiting for a lock as a write does.
  ~SqlitePreferenceStore() override;

  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string_view value) override;
  int addInt(std::string_view key, int delta) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

  // $XDG_DATA_HOME/stuntline/prefs.db, else ~/.local/share/stuntline/prefs.db.
  static std::filesystem::path defaultPath();
  const std::filesystem::path& file() const { return file_; }
  // Where a damaged file was moved, if one was.
  const std::filesystem::path& setAside() const { return setAside_; }
  // Changes kept in memory that are not in the file yet; 0 once every write is stored.
  std::size_t pendingChanges() const { return pending_.size(); }
  // Tries again to store the pending changes, without waiting for a lock.
  void retryPendingWrites();

 private:
  void beginBatch() override { ++batchDepth_; }
  bool endBatch() override;
  // Stores the pending changes now, unless a batch is gathering them.
  void storeUnlessBatched(std::string_view what);

  enum class Opened { Yes, Damaged, Failed };
  struct Opening {
    Opened outcome;
    std::string why;
    bool busy;  // another connection held the lock
  };
  // Opens the file for writing into db_; read (if given) receives what it holds. wait:
  // whether to wait for another connection's lock.
  Opening openForWriting(bool wait, PreferenceTable* read);
  void start();
  void setDamagedFileAside(const std::string& why, bool atStart);
  void playOnWithoutWriting(const Opening& failure);
  void storePending(bool wait, std::string_view what);
  void noteFailure(std::string_view what, const std::string& why);
  PreferenceFileSettings settingsFor(bool wait) const;
  void say(const std::string& line) const;

  std::filesystem::path file_;
  std::filesystem::path setAside_;
  Report report_;
  PreferenceFileSettings settings_;
  std::unique_ptr<PreferenceDatabase> db_;  // null while the file cannot be written
  PendingChanges pending_;
  bool fileRead_ = false;    // values_ started from what the file holds
  bool neverWrite_ = false;  // the file must be left alone for the rest of the run
  bool failing_ = false;     // a failure was reported and nothing stored since
  int batchDepth_ = 0;       // open batches; writes are stored when the last one closes
  std::string lastFailure_;
};

}  // namespace stuntline
