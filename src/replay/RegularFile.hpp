// Reads a file whole only when it is a regular file of bounded size, so that whatever stands
// at a path the game reads (a folder, a named pipe with no writer, a device such as
// /dev/zero, a file grown huge) is refused at once with a reason instead of throwing from
// deep inside a stream, blocking for ever or reading without end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace stuntline {

struct RegularFileBytes {
  std::string bytes;    // the file's contents when it was read
  std::string refusal;  // why it was not read ("a folder, not a regular file"); empty when it was
  bool read() const { return refusal.empty(); }
};

// The kind is looked at before the file is opened, the file is opened without blocking and
// looked at again once open (it may have been swapped in between), and no more than the
// size it had when opened, nor more than `largest` bytes, is read.
RegularFileBytes readRegularFile(const std::filesystem::path& file, std::uintmax_t largest);

}  // namespace stuntline
