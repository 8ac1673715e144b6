// Stored preferences kept in memory only: for tests, for a run that keeps nothing, and
// the base of the SQLite store, which serves every read from this same table.
#pragma once

#include "core/Preferences.hpp"
#include "platform/prefs/PreferenceTable.hpp"

namespace stuntline {

class MemoryPreferenceStore : public PreferenceStore {
 public:
  int getInt(std::string_view key, int defaultValue = 0) const override;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const override;
  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string_view value) override;
  int addInt(std::string_view key, int delta) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  std::vector<Entry> entries() const override;

 protected:
  // Every write is in the table as it returns and none can fail halfway: a batch has
  // nothing to gather, and what it wrote is all there when it closes.
  void beginBatch() override {}
  bool endBatch() override { return true; }

  PreferenceTable values_;
};

}  // namespace stuntline
