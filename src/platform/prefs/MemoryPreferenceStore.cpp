/*
 * Keeps integers and strings together in one in-memory table, each key holding a single value of
 * either type. Writing replaces whatever was there, even a value of the other type, while reading
 * with the wrong type gives the caller's default.
 */
#include "platform/prefs/MemoryPreferenceStore.hpp"

namespace stuntline {

int MemoryPreferenceStore::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  // get_if yields null when the key holds a string, so the text "7" is not converted and the
  // default is returned.
  return v ? *v : defaultValue;
}

std::string MemoryPreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void MemoryPreferenceStore::setInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), value);
}

void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

int MemoryPreferenceStore::addInt(std::string_view key, int delta) {
  // A missing key or one holding a string counts as 0, so adding 5 stores 5 and replaces any
  // string.
  const int total = saturatingAdd(getInt(key), delta);
  values_.insert_or_assign(std::string(key), total);
  return total;
}

bool MemoryPreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void MemoryPreferenceStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Deleting an absent key does nothing.
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::deleteAll() { values_.clear(); }

std::vector<PreferenceStore::Entry> MemoryPreferenceStore::entries() const {
  std::vector<Entry> out;
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value))
      out.push_back({key, Type::Int, *i, {}});
    else
      out.push_back({key, Type::String, 0, std::get<std::string>(value)});
  }
  return out;
}

}  // namespace stuntline
