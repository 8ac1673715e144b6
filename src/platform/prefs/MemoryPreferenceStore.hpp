// Stored preferences kept in memory only: for tests, and the base of the SQLite store,
// which serves every read from this same table.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "core/Preferences.hpp"

namespace stuntline {

class MemoryPreferenceStore : public PreferenceStore {
 public:
  int getInt(std::string_view key, int defaultValue = 0) const override;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const override;
  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  std::vector<Entry> entries() const override;

 protected:
  using Value = std::variant<int, std::string>;
  // Called before the table changes; a store that cannot keep the change throws.
  virtual void persist(std::string_view /*key*/, const Value* /*value or null to delete*/) {}
  virtual void persistClear() {}
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace stuntline
