/*
 * Opens an SQLite file of preferences, verifies it, reads it into a table and writes merged
 * changes back in one transaction. The constructor sets the journal mode and creates the table for
 * writing, and ends with the integrity check, so an object that exists has passed it. SQLite
 * failures become PreferenceDatabaseError, mostly through fail(), which takes its text from the
 * connection's last error. store() shares three prepared statements across its loop, with
 * storedInt() and upsert() resetting them between keys.
 */
#include "platform/prefs/PreferenceDatabase.hpp"

#include <sqlite3.h>

#include <cstdio>

namespace stuntline {

namespace fs = std::filesystem;

namespace {

bool isDamage(int code) {
  // The low byte of an extended code is its primary code: 267 & 0xff is 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A file URI that opens the file read-only as immutable: SQLite takes no locks and makes
// no -wal or -shm file beside it (one made from a read-only file would be read-only too,
// and would keep every later connection from writing once the file is writable again).
std::string snapshotUri(const fs::path& file) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    // An unescaped '?' or '#' would end the path part of the URI, and '%' would start an escape.
    // "my prefs.db" becomes "file:my%20prefs.db?immutable=1".
    if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7f) {
      // Holds '%', two hex digits and the terminating null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?immutable=1";
}

// The integrity check's findings on one log line, without its heading.
std::string oneLine(std::string findings) {
  const std::string heading = "*** in database main ***\n";
  if (findings.rfind(heading, 0) == 0) findings.erase(0, heading.size());
  // The replacement has no newline, so each pass removes one and the loop ends: "a\nb" becomes "a;
  // b".
  for (std::size_t at; (at = findings.find('\n')) != std::string::npos;) findings.replace(at, 1, "; ");
  return findings;
}

}  // namespace

bool PreferenceDatabaseError::busy() const {
  // Extended codes such as SQLITE_BUSY_SNAPSHOT (517) reduce to SQLITE_BUSY (5) here.
  const int primary = code_ & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void PreferenceDatabase::CloseDb::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void PreferenceDatabase::FinalizeStatement::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

PreferenceDatabase::PreferenceDatabase(const fs::path& file, Access access,
                                       const PreferenceFileSettings& settings) {
  int flags = access == Access::Write ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
  std::string name = file.string();
  if (access == Access::Snapshot) {
    // Without this flag SQLite could take the "file:" name for a plain file name.
    flags |= SQLITE_OPEN_URI;
    name = snapshotUri(file);
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(name.c_str(), &raw, flags, settings.vfs.empty() ? nullptr : settings.vfs.c_str());
  // SQLite usually hands out a connection even when opening fails. Taking ownership before any
  // throw closes it, and fail() can still read its message.
  db_.reset(raw);
  if (!raw) throw PreferenceDatabaseError("out of memory", SQLITE_NOMEM, false);
  sqlite3_extended_result_codes(raw, 1);
  if (rc != SQLITE_OK) fail(rc, "");
  // Set before the first statements so that they run with this timeout too.
  setBusyTimeout(settings.busyTimeout);
  if (access == Access::Write) {
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
  }
  // Without write access a missing table is not an error; readAll() then returns an empty table.
  hasTable_ = hasTable();
  if (!hasTable_ && access == Access::Write) {
    exec(
        "CREATE TABLE preferences ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " type INTEGER NOT NULL CHECK (type IN (0, 1)),"
        " int_value INTEGER,"
        " text_value TEXT)");
    hasTable_ = true;
  }
  // A damaged page can still let the schema through; check the whole file.
  checkWholeFile();
}

PreferenceDatabase::~PreferenceDatabase() = default;

// Must run before another call on the connection replaces its last error. The text reads like
// "could not store 'coins': database is locked", while the damaged flag depends on the code alone.
void PreferenceDatabase::fail(int code, const std::string& doing) const {
  std::string what = doing;
  if (!what.empty()) what += ": ";
  what += db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
  throw PreferenceDatabaseError(what, code, isDamage(code));
}

void PreferenceDatabase::exec(const char* sql) {
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(sqlite3_extended_errcode(db_.get()), "");
}

PreferenceDatabase::Statement PreferenceDatabase::prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql, -1, &s, nullptr) != SQLITE_OK)
    fail(sqlite3_extended_errcode(db_.get()), "");
  return Statement(s);
}

void PreferenceDatabase::checkWholeFile() {
  Statement check = prepare("PRAGMA quick_check");
  // A sound file gives a single row "ok" and a damaged one gives rows of findings, so the first
  // row is enough to decide.
  if (sqlite3_step(check.get()) != SQLITE_ROW) fail(sqlite3_extended_errcode(db_.get()), "integrity check");
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  // Copied because the text belongs to the statement and goes away with it.
  const std::string verdict = text ? text : "failed";
  if (verdict != "ok")
    throw PreferenceDatabaseError("integrity check: " + oneLine(verdict), SQLITE_CORRUPT, true);
}

bool PreferenceDatabase::hasTable() {
  Statement s = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'preferences'");
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(sqlite3_extended_errcode(db_.get()), "");
  return rc == SQLITE_ROW;
}

PreferenceTable PreferenceDatabase::readAll() {
  PreferenceTable table;
  if (!hasTable_) return table;
  Statement read = prepare("SELECT key, type, int_value, text_value FROM preferences");
  int step;
  while ((step = sqlite3_step(read.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
    if (!key) continue;
    if (sqlite3_column_int(read.get(), 1) == 0) {
      // Adding 0 narrows the 64-bit column to the int range: a stored 3000000000 is read as
      // 2147483647.
      table.insert_or_assign(key, saturatingAdd(sqlite3_column_int64(read.get(), 2), 0));
    } else {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 3));
      table.insert_or_assign(key, std::string(text ? text : ""));
    }
  }
  // The loop also ends on an error. Throwing here keeps a partly read table from passing for the
  // whole file.
  if (step != SQLITE_DONE) fail(sqlite3_extended_errcode(db_.get()), "");
  return table;
}

bool PreferenceDatabase::readOnly() const { return sqlite3_db_readonly(db_.get(), "main") == 1; }

void PreferenceDatabase::setBusyTimeout(std::chrono::milliseconds timeout) {
  sqlite3_busy_timeout(db_.get(), static_cast<int>(timeout.count()));
}

int PreferenceDatabase::storedInt(sqlite3_stmt* select, const std::string& key) {
  // A statement that has been stepped must be reset before a new key can be bound to it.
  sqlite3_reset(select);
  sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(select);
  int value = 0;
  if (rc == SQLITE_ROW) {
    // A string value counts as 0, as does a missing row, so adding 5 to either gives 5 and the row
    // becomes an int.
    if (sqlite3_column_int(select, 0) == 0) value = saturatingAdd(sqlite3_column_int64(select, 1), 0);
  } else if (rc != SQLITE_DONE) {
    fail(sqlite3_extended_errcode(db_.get()), "could not read '" + key + "'");
  }
  sqlite3_reset(select);
  return value;
}

void PreferenceDatabase::upsert(sqlite3_stmt* s, const std::string& key, const PreferenceValue& value) {
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // The column of the other type is set to null, so a key that changes type keeps no old value
  // beside the new one.
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(s, 2, 0);
    sqlite3_bind_int64(s, 3, *i);
    sqlite3_bind_null(s, 4);
  } else {
    const std::string& text = std::get<std::string>(value);
    sqlite3_bind_int(s, 2, 1);
    sqlite3_bind_null(s, 3);
    sqlite3_bind_text(s, 4, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  const int rc = sqlite3_step(s);
  // Resetting ends the statement's work before a possible throw; rc still holds the result of the
  // step.
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) fail(sqlite3_extended_errcode(db_.get()), "could not store '" + key + "'");
}

PreferenceDatabase::Totals PreferenceDatabase::store(const PendingChanges& changes) {
  // IMMEDIATE takes the write lock before the first read, so an addition reads a value
  // no other connection can change before this one commits.
  exec("BEGIN IMMEDIATE");
  Totals totals;
  try {
    // Has to come before the loop, since the changes per key were recorded after the deletion and
    // must survive it. Among themselves the keys can go in any order, as each has one change.
    if (changes.removesAll()) exec("DELETE FROM preferences");
    Statement upsertRow = prepare(
        "INSERT INTO preferences (key, type, int_value, text_value) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT(key) DO UPDATE SET type = ?2, int_value = ?3, text_value = ?4");
    Statement removeRow = prepare("DELETE FROM preferences WHERE key = ?1");
    Statement selectRow = prepare("SELECT type, int_value FROM preferences WHERE key = ?1");
    for (const auto& [key, change] : changes.byKey()) {
      if (const auto* set = std::get_if<PendingChanges::Set>(&change)) {
        upsert(upsertRow.get(), key, set->value);
      } else if (const auto* add = std::get_if<PendingChanges::Add>(&change)) {
        // With 15 in the file, an addition of 5 stores and reports 20, whatever total the caller
        // had in memory.
        const int total = saturatingAdd(storedInt(selectRow.get(), key), add->delta);
        upsert(upsertRow.get(), key, total);
        totals.emplace(key, total);
      } else {
        sqlite3_reset(removeRow.get());
        sqlite3_bind_text(removeRow.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(removeRow.get());
        sqlite3_reset(removeRow.get());
        if (rc != SQLITE_DONE) fail(sqlite3_extended_errcode(db_.get()), "could not delete '" + key + "'");
      }
    }
    exec("COMMIT");
  } catch (...) {
    // SQLite rolls back by itself on some errors, such as a full disk, and is then in autocommit
    // mode again with nothing left to undo. The result of ROLLBACK is ignored so that the first
    // error is the one passed on.
    if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return totals;
}

}  // namespace stuntline
