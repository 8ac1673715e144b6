// Bounded reads of regular files (see RegularFile.hpp), on the POSIX file calls: they tell a
// file's kind before opening it and open a named pipe without waiting for a writer.
#include "replay/RegularFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace stuntline {
namespace {

// Owns an open file descriptor.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string cannotRead(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "cannot be read (no such file)";
    case EACCES:
    case EPERM:
      return "cannot be read (no permission)";
    default:
      return "cannot be read (" + std::generic_category().message(error) + ")";
  }
}

// Empty for a regular file; else what stands there.
std::string notRegular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "of an unknown kind";
  return std::string(kind) + ", not a regular file";
}

std::string tooLarge(std::uintmax_t size, std::uintmax_t largest) {
  return "too large (" + std::to_string(size) + " bytes; at most " + std::to_string(largest) + " are read)";
}

}  // namespace

RegularFileBytes readRegularFile(const std::filesystem::path& file, std::uintmax_t largest) {
  struct stat seen {};
  if (::stat(file.c_str(), &seen) != 0) return {{}, cannotRead(errno)};
  if (auto why = notRegular(seen.st_mode); !why.empty()) return {{}, std::move(why)};
  if (static_cast<std::uintmax_t>(seen.st_size) > largest) return {{}, tooLarge(seen.st_size, largest)};

  // Non-blocking: should a named pipe have taken the file's place since, opening it returns at
  // once, and the look below refuses it.
  const OpenFile in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.fd() < 0) return {{}, cannotRead(errno)};
  struct stat opened {};
  if (::fstat(in.fd(), &opened) != 0) return {{}, cannotRead(errno)};
  if (auto why = notRegular(opened.st_mode); !why.empty()) return {{}, std::move(why)};
  const auto size = static_cast<std::uintmax_t>(opened.st_size);
  if (size > largest) return {{}, tooLarge(size, largest)};

  // The size it has now bounds the read; a file that shrinks meanwhile ends the read early.
  RegularFileBytes result;
  result.bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < result.bytes.size()) {
    const ssize_t n = ::read(in.fd(), result.bytes.data() + got, result.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {{}, cannotRead(errno)};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  result.bytes.resize(got);
  return result;
}

}  // namespace stuntline
