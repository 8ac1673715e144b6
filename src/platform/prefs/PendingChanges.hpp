// Changes to the stored preferences that are not in the file yet, merged per key so that
// storing them later gives the file the same content as storing each one when it was
// made. An addition stays an addition until a set or delete of the same key replaces it,
// so that what another game added to the same total in the meantime is kept.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/prefs/PreferenceTable.hpp"

namespace stuntline {

class PendingChanges {
 public:
  struct Set {
    PreferenceValue value;
  };
  struct Remove {};
  struct Add {
    int delta;
  };
  using Change = std::variant<Set, Remove, Add>;
  using ByKey = std::map<std::string, Change, std::less<>>;

  void set(std::string_view key, PreferenceValue value);
  void remove(std::string_view key);
  // total: the key's value in memory after the addition, stored as a set when an earlier
  // set or delete of the key is still pending.
  void add(std::string_view key, int delta, int total);
  void removeAll();
  // Everything in table, replacing whatever the file holds.
  void rewrite(const PreferenceTable& table);

  bool empty() const { return !removesAll_ && byKey_.empty(); }
  std::size_t size() const { return byKey_.size() + (removesAll_ ? 1 : 0); }
  // Whether the file's entries are all deleted first.
  bool removesAll() const { return removesAll_; }
  const ByKey& byKey() const { return byKey_; }
  void clear();

 private:
  bool removesAll_ = false;
  ByKey byKey_;
};

}  // namespace stuntline
