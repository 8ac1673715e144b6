/*
 * Puts bytes on disk durably through POSIX calls, throwing with errno when a step fails. A caller
 * fills a temporary file with writeFile, then moves it over the real name with replace. Renames
 * and new folders end in syncFolder, since a name is an entry in its parent folder and needs its
 * own flush.
 */
#include "replay/SyncedFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace stuntline::synced {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int error, const std::string& doing, const fs::path& file) {
  throw std::system_error(error, std::generic_category(), doing + " " + file.string());
}

fs::path folderOf(const fs::path& file) {
  // A bare "Level1.ride" has an empty parent path, which open() would reject.
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileHandle writeFile(const fs::path& file, std::string_view bytes, bool lock) {
  // Opened without O_TRUNC, so a file locked by another process keeps its bytes until this one
  // gets the lock.
  FileHandle out(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (!out) fail(errno, "creating", file);
  if (lock && ::flock(out.get(), LOCK_EX) != 0) fail(errno, "locking", file);
  if (::ftruncate(out.get(), 0) != 0) fail(errno, "emptying", file);
  while (!bytes.empty()) {
    const ssize_t n = ::write(out.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "writing", file);
    }
    // write() may take fewer bytes than offered; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(out.get()) != 0) fail(errno, "flushing", file);
  return out;
}

void replace(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail(errno, "renaming " + from.string() + " to", to);
  // If this throws, the rename has already taken effect.
  syncFolder(folderOf(to));
}

void syncFolder(const fs::path& folder) {
  const FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) fail(errno, "opening the folder", folder);
  if (::fsync(dir.get()) != 0) fail(errno, "flushing the folder", folder);
}

void makeFolders(const fs::path& folder) {
  if (folder.empty()) return;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) fail(ENOTDIR, "making the folder", folder);
    return;
  }
  // With only "a" present, "a/b/c" makes b, flushes a, makes c, flushes b.
  if (folder.has_parent_path() && folder.parent_path() != folder) makeFolders(folder.parent_path());
  // EEXIST passes because another process may make the folder after the stat.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) fail(errno, "making the folder", folder);
  syncFolder(folderOf(folder));
}

}  // namespace stuntline::synced
