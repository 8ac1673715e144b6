/*
 * Appends log lines to a bounded in-memory list, then passes each to the sinks in the order added.
 */
#include "core/Log.hpp"

#include <algorithm>

namespace stuntline {

void Log::write(std::string_view line) {
  // At 200000 lines the oldest 50000 go at once, making front erases rare.
  if (lines_.size() >= kKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kKeptLines / 4);
  lines_.emplace_back(line);
  for (const auto& sink : sinks_) sink(line);
}

void Log::addSink(Sink sink) { sinks_.push_back(std::move(sink)); }

bool Log::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace stuntline
