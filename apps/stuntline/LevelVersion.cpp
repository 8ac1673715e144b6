// A level's version: a hash of its scene file (see LevelVersion.hpp).
#include "LevelVersion.hpp"

#include <fstream>
#include <iterator>

#include "platform/net/RecordsWire.hpp"
#include "platform/scene/Content.hpp"

namespace stuntline {

std::optional<std::string> levelVersion(const Content& content, const std::string& level) {
  if (!content.hasScene(level)) return std::nullopt;
  std::ifstream in(content.scenePath(level), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return net::rideDigest(bytes);
}

}  // namespace stuntline
