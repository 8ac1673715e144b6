// The stored preferences: int and string values under case-sensitive keys. Reading a
// missing key, or a key holding the other type, gives the default. A write returns only
// once it is stored for good; a store that cannot write throws PreferenceWriteError.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stuntline {

class PreferenceWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PreferenceStore {
 public:
  enum class Type { Int, String };
  struct Entry {
    std::string key;
    Type type;
    int intValue;
    std::string stringValue;
  };

  virtual ~PreferenceStore() = default;
  virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual std::string getString(std::string_view key, std::string_view defaultValue = "") const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
  // Every stored entry, sorted by key.
  virtual std::vector<Entry> entries() const = 0;
};

}  // namespace stuntline
