/*
 * Builds a pass-through SQLite file-system layer: the constructor fills one table of layer calls
 * and one of file calls, and their entries hand the work to the default layer or to its file.
 * Opening pairs each of our files with one of the default layer's, and later file calls find that
 * partner again from the pointer SQLite passes. Apart from this pairing, only writes, refused
 * while diskFull_ is set, and sleeps, added up in slept_ instead of waited out, behave
 * differently. Connections have to be closed before the object goes, because their files point at
 * its tables.
 */
#include "testing/TestVfs.hpp"

#include <stdexcept>

namespace stuntline::test {

// Our file, followed in the same allocation by the default layer's file it wraps.
struct TestVfs::File {
  // Has to stay the first member: SQLite hands back a plain sqlite3_file pointer, and of() can
  // cast it to File only because both start at the same address.
  sqlite3_file base;
  TestVfs* owner;
  // One File past this is the first byte behind our struct, where the default layer's file begins;
  // the room for it is asked for through szOsFile.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  static File& of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
  static sqlite3_file* realOf(sqlite3_file* f) { return of(f).real(); }
};

TestVfs::TestVfs(std::string name) : name_(std::move(name)), real_(sqlite3_vfs_find(nullptr)) {
  if (!real_) throw std::runtime_error("SQLite has no default file-system layer");
  // Version 2 is what makes SQLite look at xCurrentTimeInt64; the system-call entries of version 3
  // stay null.
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes per file, so the sum has to cover our struct and the default
  // layer's behind it.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  vfs_.mxPathname = real_->mxPathname;
  // SQLite keeps this pointer rather than a copy, so name_ must not change or move while the layer
  // is registered.
  vfs_.zName = name_.c_str();
  vfs_.pAppData = this;
  vfs_.xOpen = &TestVfs::open;
  // The default layer gets its own real_ as the first argument, not v, since it may read its own
  // data from there. The plus turns the lambda into the plain function pointer the table needs.
  vfs_.xDelete = +[](sqlite3_vfs* v, const char* n, int syncDir) {
    return of(v).real_->xDelete(of(v).real_, n, syncDir);
  };
  vfs_.xAccess = +[](sqlite3_vfs* v, const char* n, int flags, int* out) {
    return of(v).real_->xAccess(of(v).real_, n, flags, out);
  };
  vfs_.xFullPathname = +[](sqlite3_vfs* v, const char* n, int size, char* out) {
    return of(v).real_->xFullPathname(of(v).real_, n, size, out);
  };
  vfs_.xDlOpen = +[](sqlite3_vfs* v, const char* n) { return of(v).real_->xDlOpen(of(v).real_, n); };
  vfs_.xDlError = +[](sqlite3_vfs* v, int size, char* out) { of(v).real_->xDlError(of(v).real_, size, out); };
  vfs_.xDlSym =
      +[](sqlite3_vfs* v, void* h, const char* sym) { return of(v).real_->xDlSym(of(v).real_, h, sym); };
  vfs_.xDlClose = +[](sqlite3_vfs* v, void* h) { of(v).real_->xDlClose(of(v).real_, h); };
  vfs_.xRandomness =
      +[](sqlite3_vfs* v, int size, char* out) { return of(v).real_->xRandomness(of(v).real_, size, out); };
  vfs_.xSleep = &TestVfs::sleep;
  vfs_.xCurrentTime =
      +[](sqlite3_vfs* v, double* out) { return of(v).real_->xCurrentTime(of(v).real_, out); };
  vfs_.xGetLastError =
      +[](sqlite3_vfs* v, int size, char* out) { return of(v).real_->xGetLastError(of(v).real_, size, out); };
  vfs_.xCurrentTimeInt64 =
      +[](sqlite3_vfs* v, sqlite3_int64* out) { return of(v).real_->xCurrentTimeInt64(of(v).real_, out); };

  // Starts at the highest version, so shared memory and memory mapping are on offer; open lowers
  // it when the default layer's file has less.
  methods_.iVersion = 3;
  methods_.xClose = +[](sqlite3_file* f) { return File::realOf(f)->pMethods->xClose(File::realOf(f)); };
  methods_.xRead = +[](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return File::realOf(f)->pMethods->xRead(File::realOf(f), buf, n, at);
  };
  methods_.xWrite = +[](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    // Refused before the default layer is reached, so the file stays as it was. Truncating and
    // syncing still go through.
    if (File::of(f).owner->diskFull_) return SQLITE_FULL;
    return File::realOf(f)->pMethods->xWrite(File::realOf(f), buf, n, at);
  };
  methods_.xTruncate = +[](sqlite3_file* f, sqlite3_int64 size) {
    return File::realOf(f)->pMethods->xTruncate(File::realOf(f), size);
  };
  methods_.xSync =
      +[](sqlite3_file* f, int flags) { return File::realOf(f)->pMethods->xSync(File::realOf(f), flags); };
  methods_.xFileSize = +[](sqlite3_file* f, sqlite3_int64* out) {
    return File::realOf(f)->pMethods->xFileSize(File::realOf(f), out);
  };
  methods_.xLock =
      +[](sqlite3_file* f, int level) { return File::realOf(f)->pMethods->xLock(File::realOf(f), level); };
  methods_.xUnlock =
      +[](sqlite3_file* f, int level) { return File::realOf(f)->pMethods->xUnlock(File::realOf(f), level); };
  methods_.xCheckReservedLock = +[](sqlite3_file* f, int* out) {
    return File::realOf(f)->pMethods->xCheckReservedLock(File::realOf(f), out);
  };
  methods_.xFileControl = +[](sqlite3_file* f, int op, void* arg) {
    return File::realOf(f)->pMethods->xFileControl(File::realOf(f), op, arg);
  };
  methods_.xSectorSize =
      +[](sqlite3_file* f) { return File::realOf(f)->pMethods->xSectorSize(File::realOf(f)); };
  methods_.xDeviceCharacteristics =
      +[](sqlite3_file* f) { return File::realOf(f)->pMethods->xDeviceCharacteristics(File::realOf(f)); };
  methods_.xShmMap = +[](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return File::realOf(f)->pMethods->xShmMap(File::realOf(f), region, size, extend, out);
  };
  methods_.xShmLock = +[](sqlite3_file* f, int offset, int n, int flags) {
    return File::realOf(f)->pMethods->xShmLock(File::realOf(f), offset, n, flags);
  };
  methods_.xShmBarrier = +[](sqlite3_file* f) { File::realOf(f)->pMethods->xShmBarrier(File::realOf(f)); };
  methods_.xShmUnmap = +[](sqlite3_file* f, int deleteFlag) {
    return File::realOf(f)->pMethods->xShmUnmap(File::realOf(f), deleteFlag);
  };
  methods_.xFetch = +[](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return File::realOf(f)->pMethods->xFetch(File::realOf(f), at, n, out);
  };
  methods_.xUnfetch = +[](sqlite3_file* f, sqlite3_int64 at, void* p) {
    return File::realOf(f)->pMethods->xUnfetch(File::realOf(f), at, p);
  };

  if (sqlite3_vfs_register(&vfs_, 0) != SQLITE_OK) throw std::runtime_error("cannot register " + name_);
}

TestVfs::~TestVfs() { sqlite3_vfs_unregister(&vfs_); }

int TestVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  File& f = File::of(file);
  f.base.pMethods = nullptr;  // SQLite closes only a file that opened
  f.owner = &of(vfs);
  const int rc = f.owner->real_->xOpen(f.owner->real_, name, f.real(), flags, outFlags);
  if (rc == SQLITE_OK) {
    // SQLite reads iVersion to decide which calls it may make. A version 1 file has no
    // shared-memory calls and a version 2 file no xFetch, so offering version 3 would forward into
    // entries that do not exist.
    if (f.real()->pMethods->iVersion < 3) f.owner->methods_.iVersion = f.real()->pMethods->iVersion;
    f.base.pMethods = &f.owner->methods_;
  } else if (f.real()->pMethods) {
    // A failed open may still leave methods on the inner file, which then has to be closed. SQLite
    // will not do it, because our own pMethods is still null.
    f.real()->pMethods->xClose(f.real());
  }
  return rc;
}

int TestVfs::sleep(sqlite3_vfs* vfs, int microseconds) {
  TestVfs& self = of(vfs);
  // The total is raised before the hook runs: sleeps of 1000 and 2000 microseconds give the hook
  // 1000 and then 3000. As the hook runs inside the sleep, a lock it releases is already free when
  // SQLite tries again.
  self.slept_ += std::chrono::microseconds(microseconds);
  if (self.onSleep_) self.onSleep_(self.slept_);
  return microseconds;
}

}  // namespace stuntline::test
