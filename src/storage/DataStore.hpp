// The record of one level: its number, whether its button is locked, whether it was
// won, and its stars. Stored as text under "Lvl" + number; read back only for its stars,
// which a better win of the level raises.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stuntline {

struct DataStore {
  int levelNo = 0;
  bool isLevelLocked = false;
  bool isLevelCompleted = false;
  int star = 0;

  DataStore() = default;
  DataStore(int levelNo_, bool isLevelLocked_, bool isLevelCompleted_, int star_)
      : levelNo(levelNo_), isLevelLocked(isLevelLocked_), isLevelCompleted(isLevelCompleted_), star(star_) {}

  // {"levelNo":3,"isLevelLocked":false,"isLevelCompleted":true,"star":0}
  std::string toText() const;
  // The record in `text` as toText writes it (the fields in any order, spaces allowed
  // around them); none when a field is missing, repeated or not of its type.
  static std::optional<DataStore> fromText(std::string_view text);
  friend bool operator==(const DataStore&, const DataStore&) = default;
};

}  // namespace stuntline
