// The record of one level: its number, whether its button is locked, whether it was
// won, and its stars. Stored as text under "Lvl" + number; nothing reads it back.
#pragma once

#include <string>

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
  friend bool operator==(const DataStore&, const DataStore&) = default;
};

}  // namespace stuntline
