/*
 * Holds at most one change per key, the newest merged into what was pending, plus a flag that the
 * file's rows are deleted first.
 */
#include "platform/prefs/PendingChanges.hpp"

namespace stuntline {

void PendingChanges::set(std::string_view key, PreferenceValue value) {
  byKey_.insert_or_assign(std::string(key), Set{std::move(value)});
}

void PendingChanges::remove(std::string_view key) { byKey_.insert_or_assign(std::string(key), Remove{}); }

void PendingChanges::add(std::string_view key, int delta, int total) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) {
    byKey_.emplace(std::string(key), Add{delta});
  } else if (auto* earlier = std::get_if<Add>(&it->second)) {
    earlier->delta = saturatingAdd(earlier->delta, delta);
  } else {
    // After set 5, adding 3 is kept as set 8; after a delete, the total replaces the Remove.
    it->second = Set{total};
  }
}

void PendingChanges::removeAll() {
  // Earlier changes are dropped because the deletion covers them; changes recorded afterwards are
  // stored after it.
  removesAll_ = true;
  byKey_.clear();
}

void PendingChanges::rewrite(const PreferenceTable& table) {
  removeAll();
  for (const auto& [key, value] : table) byKey_.emplace(key, Set{value});
}

void PendingChanges::clear() {
  removesAll_ = false;
  byKey_.clear();
}

}  // namespace stuntline
