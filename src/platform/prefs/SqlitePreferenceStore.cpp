/*
 * Keeps the in-memory table and the file in step through a merged list of pending changes. Each
 * write changes the table first, then the list, then goes through storeUnlessBatched to
 * storePending, which opens the file if there is no connection and empties the list only after the
 * commit. A failure leaves the list as it was, so a later write, a closing batch, a retry or the
 * destructor picks it up. fileRead_ guards values this run has not seen, neverWrite_ ends storing
 * for the run, and failing_ keeps repeated failures from being reported again.
 */
#include "platform/prefs/SqlitePreferenceStore.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace stuntline {

namespace fs = std::filesystem;

namespace {

// Appends to the file name itself, where operator/ would add a path component: prefs.db with
// "-wal" gives prefs.db-wal.
fs::path withSuffix(fs::path p, const std::string& suffix) {
  p += suffix;
  return p;
}

// A name beside the file that nothing uses yet: prefs.db.damaged-20240131-101500[-n].
fs::path freeAsideName(const fs::path& file) {
  const auto stamp = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&stamp, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  // The stamp is in UTC and counts whole seconds, so a name already taken within the same second
  // gets -1, then -2.
  for (int n = 0;; ++n) {
    std::string suffix = ".damaged-";
    suffix += buf;
    if (n) {
      suffix += '-';
      suffix += std::to_string(n);
    }
    const fs::path target = withSuffix(file, suffix);
    std::error_code ec;
    if (!fs::exists(target, ec) && !ec) return target;
  }
}

// Moves the file and its journal files (they belong to it) to target; on failure moves
// back what was moved and returns why.
std::error_code moveWithJournals(const fs::path& file, const fs::path& target) {
  std::error_code ec;
  // The main file goes first: if it cannot be moved, nothing has changed yet and there is nothing
  // to undo.
  fs::rename(file, target, ec);
  if (ec) return ec;
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = withSuffix(file, suffix);
    std::error_code missing;
    if (!fs::exists(side, missing)) continue;
    fs::rename(side, withSuffix(target, suffix), ec);
    if (ec) {
      // A journal left beside a new file would be replayed into it: undo the move.
      std::error_code undo;
      // Walks the same list up to the suffix that failed: when -shm fails, -wal is moved back;
      // when -wal fails, only the main file is.
      for (const char* moved : {"-wal", "-shm"}) {
        if (std::strcmp(moved, suffix) == 0) break;
        fs::rename(withSuffix(target, moved), withSuffix(file, moved), undo);
      }
      fs::rename(target, file, undo);
      return ec;
    }
  }
  return {};
}

// A missing -wal file makes file_size report an error, which counts as holding nothing.
bool walHoldsFrames(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(withSuffix(file, "-wal"), ec);
  return !ec && size > 0;
}

std::string describeKey(std::string_view key) { return "preference '" + std::string(key) + "'"; }

}  // namespace

fs::path SqlitePreferenceStore::defaultPath() {
  // A variable that is set but empty counts as unset, here and for HOME below.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "stuntline" / "prefs.db";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "stuntline" / "prefs.db";
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file, Report report, PreferenceFileSettings settings)
    : file_(std::move(file)), report_(std::move(report)), settings_(std::move(settings)) {
  if (file_.empty()) throw std::invalid_argument("the stored preferences need a file name");
  start();
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  try {
    if (neverWrite_ || pending_.empty()) return;
    // Waits for a lock even while failing_ is set, unlike an ordinary write, because no later try
    // will follow.
    storePending(true, "the pending changes");
    if (!pending_.empty())
      say(std::to_string(pending_.size()) + " changes to the stored preferences in " + file_.string() +
          " could not be stored (" + lastFailure_ + ") and are lost");
  } catch (...) {
    // Nothing can be done about it at the end of the run.
  }
}

void SqlitePreferenceStore::say(const std::string& line) const {
  if (report_) report_(line);
}

PreferenceFileSettings SqlitePreferenceStore::settingsFor(bool wait) const {
  PreferenceFileSettings s = settings_;
  if (!wait) s.busyTimeout = std::chrono::milliseconds(0);
  return s;
}

// Sets db_ only on Opened::Yes; on every other outcome it stays null, which is how storePending
// knows to open the file again.
SqlitePreferenceStore::Opening SqlitePreferenceStore::openForWriting(bool wait, PreferenceTable* read) {
  db_.reset();
  std::string folderTrouble;
  if (file_.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // Not returned at once: the text is put in front of whichever error follows, so the report
    // names the folder as the cause.
    if (ec)
      folderTrouble = "folder " + file_.parent_path().string() + " could not be made: " + ec.message() + "; ";
  }
  // SQLite opens a write-protected file read-only without a word, and the -shm file it
  // makes beside it takes the file's permissions: read-only, which would keep later
  // connections from writing even after the file is made writable. Ask first.
  const int denied = faccessat(AT_FDCWD, file_.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  // A file that does not exist yet is no refusal; SQLite gets to create it, or to fail with its
  // own reason.
  if (denied != 0 && denied != ENOENT && denied != ENOTDIR)
    return {Opened::Failed, folderTrouble + "the file cannot be written: " + std::strerror(denied), false};
  try {
    auto db =
        std::make_unique<PreferenceDatabase>(file_, PreferenceDatabase::Access::Write, settingsFor(wait));
    if (db->readOnly()) return {Opened::Failed, folderTrouble + "the file can only be read", false};
    // Read before db_ is set, so a failure here closes the new connection and leaves the store
    // without one.
    if (read) *read = db->readAll();
    db_ = std::move(db);
    return {Opened::Yes, {}, false};
  } catch (const PreferenceDatabaseError& e) {
    return {e.damaged() ? Opened::Damaged : Opened::Failed, folderTrouble + e.what(), e.busy()};
  }
}

void SqlitePreferenceStore::start() {
  const Opening o = openForWriting(true, &values_);
  switch (o.outcome) {
    case Opened::Yes:
      fileRead_ = true;
      return;
    case Opened::Damaged:
      setDamagedFileAside(o.why, true);
      return;
    case Opened::Failed:
      playOnWithoutWriting(o);
      return;
  }
}

// Closes the connection, renames the file with its journals and opens a new file in its place. The
// caller must look at db_ afterwards: it is null both when the move failed and when the new file
// could not be made.
void SqlitePreferenceStore::setDamagedFileAside(const std::string& why, bool atStart) {
  db_.reset();
  const std::string damaged =
      "stored preferences in " + file_.string() + " are damaged and could not be read (" + why + ")";
  const fs::path target = freeAsideName(file_);
  if (const std::error_code ec = moveWithJournals(file_, target)) {
    neverWrite_ = true;
    failing_ = true;
    lastFailure_ = "the damaged file could not be moved aside: " + ec.message();
    say(damaged + "; it could not be moved aside (" + ec.message() +
        "), so the file is left as it is and nothing is stored this run; " +
        (atStart ? "starting from defaults" : "playing on with the values in memory"));
    return;
  }
  setAside_ = target;
  say(damaged + "; kept as " + target.string() + ", " +
      (atStart ? "starting from defaults" : "writing the values in memory to a new file"));
  fileRead_ = true;  // the new file is this run's own
  // At the start there is nothing in memory worth storing. Later the new file is empty while
  // pending_ holds only the latest changes, so with ten values and one change pending, all ten
  // must be queued or nine would be missing from it.
  if (atStart)
    pending_.clear();
  else
    pending_.rewrite(values_);
  const Opening fresh = openForWriting(true, nullptr);
  if (fresh.outcome != Opened::Yes) {
    failing_ = true;
    lastFailure_ = fresh.why;
    say("a new file for the stored preferences could not be made at " + file_.string() + " (" + fresh.why +
        "); playing on in memory, changes are stored once it can be written");
  }
}

void SqlitePreferenceStore::playOnWithoutWriting(const Opening& failure) {
  failing_ = true;
  lastFailure_ = failure.why;
  std::error_code ec;
  const bool exists = fs::exists(file_, ec);
  std::string readTrouble;
  if (exists) {
    // Read without locks and without making files beside it only when no other
    // connection can be writing and no committed write waits in the journal.
    const auto access = failure.busy || walHoldsFrames(file_) ? PreferenceDatabase::Access::Read
                                                              : PreferenceDatabase::Access::Snapshot;
    try {
      // Does not wait for a lock, since the attempt to open for writing has already waited. The
      // connection is closed again at the end of the block, and values_ is replaced only if the
      // whole read succeeds.
      PreferenceDatabase db(file_, access, settingsFor(false));
      values_ = db.readAll();
      fileRead_ = true;
    } catch (const PreferenceDatabaseError& e) {
      readTrouble = e.what();
    }
  }
  std::string line = "stored preferences in " + file_.string();
  if (fileRead_) {
    line += " cannot be written (" + failure.why + "); the file is left as it is, " +
            (values_.empty() ? "it holds no values yet, playing on from defaults"
                             : "playing on with its stored values");
  } else {
    line += " could not be opened (" + failure.why;
    if (!readTrouble.empty()) line += "; reading it failed too: " + readTrouble;
    line += "); ";
    if (exists) line += "the file is left as it is, ";
    line += "playing on from defaults in memory";
  }
  say(line + "; changes are kept in memory and stored once the file can be written");
}

void SqlitePreferenceStore::noteFailure(std::string_view what, const std::string& why) {
  // Updated even when nothing is reported, so that the destructor's message gives the latest
  // reason.
  lastFailure_ = why;
  if (failing_) return;
  failing_ = true;
  say("could not store " + std::string(what) + " in " + file_.string() + " (" + why +
      "); changes are kept in memory and stored once the file can be written");
}

// The one path by which pending changes reach the file. It returns normally on a database failure,
// so callers tell success by pending_ being empty.
void SqlitePreferenceStore::storePending(bool wait, std::string_view what) {
  if (neverWrite_ || pending_.empty()) return;
  if (!db_) {
    PreferenceTable found;
    // The contents are asked for only while they are still unknown; a reopened file that was read
    // earlier does not replace the values in memory.
    const Opening o = openForWriting(wait, fileRead_ ? nullptr : &found);
    if (o.outcome == Opened::Failed) return noteFailure(what, o.why);
    if (o.outcome == Opened::Damaged) {
      setDamagedFileAside(o.why, false);
      // With a connection to the new file, storing goes on below with the rewritten list.
      if (!db_) return;
    } else if (!fileRead_) {
      // An empty file has nothing to lose, so this run may write to it and counts it as read.
      if (!found.empty()) {
        // What the file holds was never read this run: this run's values started from
        // defaults and must not replace it.
        db_.reset();
        neverWrite_ = true;
        say("stored preferences in " + file_.string() +
            " can be opened now but hold values this run could not read at its start; they are left as they "
            "are, and this run's changes stay in memory only");
        return;
      }
      fileRead_ = true;
    }
  }
  // The connection outlives the call, and the previous one may have used the other timeout.
  db_->setBusyTimeout(wait ? settings_.busyTimeout : std::chrono::milliseconds(0));
  try {
    // Another game may have added to the same key. With 10 in memory and 12 in the file, adding 5
    // makes 15 here but 17 there, and 17 is taken over into memory.
    for (const auto& [key, total] : db_->store(pending_)) values_.insert_or_assign(key, total);
  } catch (const PreferenceDatabaseError& e) {
    db_.reset();  // the next try opens the file afresh: it may have been made writable
    return noteFailure(what, e.what());
  }
  // Counted before the list is emptied, for the message below.
  const std::size_t stored = pending_.size();
  pending_.clear();
  if (failing_) {
    failing_ = false;
    say("stored preferences in " + file_.string() + " can be written again; " + std::to_string(stored) +
        (stored == 1 ? " change" : " changes") + " stored");
  }
}

void SqlitePreferenceStore::retryPendingWrites() { storePending(false, "the pending changes"); }

void SqlitePreferenceStore::storeUnlessBatched(std::string_view what) {
  // While the file is failing, writes do not wait for a lock; otherwise each one could hold up the
  // game for the whole busy timeout.
  if (batchDepth_ == 0) storePending(!failing_, what);
}

bool SqlitePreferenceStore::endBatch() {
  // Only the outermost batch stores: closing an inner one takes the depth from 2 to 1 and returns
  // false. The first test keeps the depth from going below zero.
  if (batchDepth_ > 0 && --batchDepth_ > 0) return false;
  try {
    storePending(!failing_, "the batched changes");
  } catch (...) {
    // Closing a batch never throws; what was not stored stays pending.
  }
  // Also false when changes from before the batch are still waiting, or when neverWrite_ holds
  // them in memory.
  return pending_.empty();
}

void SqlitePreferenceStore::setInt(std::string_view key, int value) {
  // Memory comes first, so the new value can be read back even if storing it fails.
  MemoryPreferenceStore::setInt(key, value);
  pending_.set(key, value);
  storeUnlessBatched(describeKey(key));
}

void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) {
  MemoryPreferenceStore::setString(key, value);
  pending_.set(key, std::string(value));
  storeUnlessBatched(describeKey(key));
}

int SqlitePreferenceStore::addInt(std::string_view key, int delta) {
  const int total = MemoryPreferenceStore::addInt(key, delta);
  // Passes both numbers: the delta lets the file add to its own value, while the total serves when
  // a set or delete of the key is still pending.
  pending_.add(key, delta, total);
  storeUnlessBatched(describeKey(key));
  // Read again instead of returning total, because storing may have replaced it with the sum
  // reached in the file.
  return getInt(key);
}

void SqlitePreferenceStore::deleteKey(std::string_view key) {
  MemoryPreferenceStore::deleteKey(key);
  pending_.remove(key);
  storeUnlessBatched(describeKey(key));
}

void SqlitePreferenceStore::deleteAll() {
  MemoryPreferenceStore::deleteAll();
  pending_.removeAll();
  storeUnlessBatched("the cleared preferences");
}

}  // namespace stuntline
