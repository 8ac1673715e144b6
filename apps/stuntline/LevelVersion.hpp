// A level's version as the records service compares it: the 64-bit FNV-1a of its scene
// file's bytes, as 16 hex digits. A ride recorded on one version of a level replays as it
// was only on that version, so a game and a verification worker that disagree on it do
// not compare rides at all.
#pragma once

#include <optional>
#include <string>

namespace stuntline {

class Content;

// None when the level has no scene file here.
std::optional<std::string> levelVersion(const Content& content, const std::string& level);

}  // namespace stuntline
