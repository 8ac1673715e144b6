#include "platform/prefs/SqlitePreferenceStore.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace stuntline {

namespace fs = std::filesystem;

void SqlitePreferenceStore::CloseDb::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqlitePreferenceStore::FinalizeStatement::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

fs::path SqlitePreferenceStore::defaultPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "stuntline" / "prefs.db";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "stuntline" / "prefs.db";
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file, Report report)
    : file_(std::move(file)), report_(std::move(report)) {
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  std::string why;
  if (tryOpen(why)) return;
  // The file is there but is not a preferences store we can read: keep it for the
  // player (or a bug report) and start again from defaults.
  close();
  moveAside();
  if (report_)
    report_("stored preferences in " + file_.string() + " could not be read (" + why + "); kept as " +
            setAside_.string() + ", starting from defaults");
  values_.clear();
  if (!tryOpen(why)) {
    close();
    throw std::runtime_error("cannot create the stored preferences at " + file_.string() + ": " + why);
  }
}

SqlitePreferenceStore::~SqlitePreferenceStore() { close(); }

void SqlitePreferenceStore::close() {
  upsert_.reset();
  remove_.reset();
  db_.reset();
}

void SqlitePreferenceStore::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db_.get());
    sqlite3_free(err);
    throw std::runtime_error(msg);
  }
}

bool SqlitePreferenceStore::tryOpen(std::string& why) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    why = raw ? sqlite3_errmsg(raw) : "out of memory";
    return false;
  }
  sqlite3_busy_timeout(db_.get(), 2000);
  try {
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec(
        "CREATE TABLE IF NOT EXISTS preferences ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " type INTEGER NOT NULL CHECK (type IN (0, 1)),"
        " int_value INTEGER,"
        " text_value TEXT)");
    // A damaged page can still let the schema through; check the whole file.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_.get()));
    Statement checkGuard(check);
    if (sqlite3_step(check) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_.get()));
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    if (!verdict || std::string(verdict) != "ok")
      throw std::runtime_error(std::string("integrity check: ") + (verdict ? verdict : "failed"));
    checkGuard.reset();

    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key, type, int_value, text_value FROM preferences", -1, &read,
                           nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_.get()));
    Statement readGuard(read);
    values_.clear();
    int step;
    while ((step = sqlite3_step(read)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
      if (!key) continue;
      if (sqlite3_column_int(read, 1) == 0) {
        values_.insert_or_assign(key, static_cast<int>(sqlite3_column_int64(read, 2)));
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, 3));
        values_.insert_or_assign(key, std::string(text ? text : ""));
      }
    }
    if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_.get()));

    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(
            db_.get(),
            "INSERT INTO preferences (key, type, int_value, text_value) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT(key) DO UPDATE SET type = ?2, int_value = ?3, text_value = ?4",
            -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_.get()));
    upsert_.reset(s);
    if (sqlite3_prepare_v2(db_.get(), "DELETE FROM preferences WHERE key = ?1", -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_.get()));
    remove_.reset(s);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return true;
}

void SqlitePreferenceStore::moveAside() {
  const auto stamp = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&stamp, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  fs::path target;
  for (int n = 0;; ++n) {
    std::string suffix = ".damaged-";
    suffix += buf;
    if (n) {
      suffix += '-';
      suffix += std::to_string(n);
    }
    target = file_;
    target += suffix;
    if (!fs::exists(target)) break;
  }
  std::error_code ec;
  fs::rename(file_, target, ec);
  // The journal files belong to the damaged database; they go with it.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = file_;
    side += suffix;
    fs::path sideTarget = target;
    sideTarget += suffix;
    if (fs::exists(side)) fs::rename(side, sideTarget, ec);
  }
  setAside_ = target;
}

void SqlitePreferenceStore::persist(std::string_view key, const Value* value) {
  sqlite3_stmt* s = value ? upsert_.get() : remove_.get();
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (value) {
    if (const int* i = std::get_if<int>(value)) {
      sqlite3_bind_int(s, 2, 0);
      sqlite3_bind_int64(s, 3, *i);
      sqlite3_bind_null(s, 4);
    } else {
      const std::string& text = std::get<std::string>(*value);
      sqlite3_bind_int(s, 2, 1);
      sqlite3_bind_null(s, 3);
      sqlite3_bind_text(s, 4, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE)
    throw PreferenceWriteError("could not store preference '" + std::string(key) +
                               "': " + sqlite3_errmsg(db_.get()));
}

void SqlitePreferenceStore::persistClear() {
  try {
    exec("DELETE FROM preferences");
  } catch (const std::exception& e) {
    throw PreferenceWriteError(std::string("could not clear the stored preferences: ") + e.what());
  }
}

}  // namespace stuntline
