// Files written so that a kill or a power cut leaves the old file or the new one, never
// a part of one: the bytes go to a file of their own and are flushed to the disk, then
// that file is renamed over the old one and the folder's entries are flushed too.
// Failures throw std::system_error whose what() names the step and the file and ends in
// the system's reason ("writing rides/Level1.ride.tmp: No space left on device").
#pragma once

#include <filesystem>
#include <string_view>

namespace stuntline::synced {

// An open file descriptor, closed when it goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Creates (or empties) `file`, writes `bytes` and flushes them to the disk. With `lock`,
// the file is locked (flock, exclusive) before anything is written, and stays so while the
// returned handle is open: another game sees that it is still being banked.
FileHandle writeFile(const std::filesystem::path& file, std::string_view bytes, bool lock = false);
// Renames `from` over `to` and flushes their folder.
void replace(const std::filesystem::path& from, const std::filesystem::path& to);
// Flushes the folder's entries (files made, renamed or removed in it) to the disk.
void syncFolder(const std::filesystem::path& folder);
// Makes the folder and any missing above it, each flushed into its parent.
void makeFolders(const std::filesystem::path& folder);

}  // namespace stuntline::synced
