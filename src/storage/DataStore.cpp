/*
 * Builds the JSON text of a level record by hand; numbers and booleans alone go in, so nothing
 * needs escaping.
 */
#include "storage/DataStore.hpp"

namespace stuntline {

std::string DataStore::toText() const {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  return std::string("{\"levelNo\":") + std::to_string(levelNo) +
         ",\"isLevelLocked\":" + flag(isLevelLocked) + ",\"isLevelCompleted\":" + flag(isLevelCompleted) +
         ",\"star\":" + std::to_string(star) + "}";
}

}  // namespace stuntline
