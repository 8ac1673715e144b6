// Reads the JSON text of a content file. Beyond the grammar, it refuses nesting deeper
// than kMaxJsonDepth levels, so that nothing walking the document later runs out of stack,
// and it says where a number stands that no double can hold (1e400), as a path of keys
// and indices such as objects[0].position[1].
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace stuntline {

inline constexpr int kMaxJsonDepth = 256;

// What is wrong and where; the caller puts the file's name in front.
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws JsonTextError.
nlohmann::json parseJsonText(std::string_view text);

// Reads and parses a whole settings or content file; `shown` is how messages name it
// ("content/net.json"). Throws JsonTextError naming it when it cannot be read or parsed.
nlohmann::json readJsonFile(const std::filesystem::path& file, std::string_view shown);

}  // namespace stuntline
