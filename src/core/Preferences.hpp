// The stored preferences: int and string values under case-sensitive keys. Reading a
// missing key, or a key holding the other type, gives the default. Writes never throw:
// a write returns once it is stored for good, or, when the store cannot write at the
// moment, keeps the value (reads see it at once) and stores it as soon as it can.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stuntline {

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
  // Adds delta to the int under key (a missing key, or one holding a string, counts as 0)
  // and returns the new total. Totals that more than one running game adds to ("coins",
  // "score") go through this, so that one game's change is not overwritten by another's
  // older copy. The total saturates at the int range.
  virtual int addInt(std::string_view key, int delta) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
  // Every stored entry, sorted by key.
  virtual std::vector<Entry> entries() const = 0;

  // While a batch is open, writes are seen by reads at once but stored together when the
  // outermost batch closes: one transaction and one sync for them all, instead of one
  // each, so that a killed game keeps all of them or none. A store that keeps nothing on
  // disk has nothing to gather.
  class Batch {
   public:
    explicit Batch(PreferenceStore& store) : store_(store) { store_.beginBatch(); }
    ~Batch() {
      if (open_) store_.endBatch();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Closes the batch now and tells whether its writes are stored for good: false while
    // an outer batch still gathers them, or when the store could not write them (they are
    // kept and stored later, all together, as ever). Never throws.
    bool commit() {
      if (!open_) return false;
      open_ = false;
      return store_.endBatch();
    }

   private:
    PreferenceStore& store_;
    bool open_ = true;
  };

 protected:
  virtual void beginBatch() = 0;
  // Stores what the batch gathered once the outermost one closes; true when every write
  // is stored for good. Never throws (a write that fails is kept, as ever).
  virtual bool endBatch() = 0;
};

}  // namespace stuntline
