// The engine log: one line per message, kept in memory so drive scripts and tests can
// read what was said, and copied to any number of sinks (standard error, a file).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stuntline {

class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  void write(std::string_view line);
  void addSink(Sink sink);

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  // Lines kept for reading back; the oldest are dropped past this many.
  static constexpr std::size_t kKeptLines = 200000;
  std::vector<std::string> lines_;
  std::vector<Sink> sinks_;
};

}  // namespace stuntline
