/*
 * Two ways of answering a request to open a link, each leaving one line in the log: one checks
 * that an opener exists before it calls SDL, the other refuses at once.
 */
#include "platform/render/LinkOpener.hpp"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>

namespace stuntline {

std::optional<std::filesystem::path> programOnPath(std::string_view program, std::string_view pathList) {
  std::size_t start = 0;
  // The bound is inclusive so that a final empty entry is still searched: "/a:" has size 3 and
  // tries "/a", then "." from start 3.
  while (start <= pathList.size()) {
    const std::size_t end = std::min(pathList.find(':', start), pathList.size());
    const std::string_view folder = pathList.substr(start, end - start);
    const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
    std::error_code ec;
    // Folders can carry the execute permission too, hence the regular-file test; with the error
    // code, a folder that cannot be read is passed over instead of throwing.
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

namespace {

// Why the system cannot open a link at all, or empty when it may.
std::string noOpener() {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  const char* path = std::getenv("PATH");
  if (!programOnPath("xdg-open", path ? path : "")) return "no xdg-open on PATH";
#endif
  return {};
}

}  // namespace

bool SystemLinkOpener::open(const std::string& url) {
  if (const std::string why = noOpener(); !why.empty()) {
    log_.write("open link: " + url + " could not be opened: " + why);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) == 0) {
    log_.write("open link: " + url);
    return true;
  }
  log_.write("open link: " + url + " could not be opened: " + SDL_GetError());
  return false;
}

bool LoggedLinkOpener::open(const std::string& url) {
  log_.write("open link: " + url + " (no browser in a headless run)");
  return false;
}

}  // namespace stuntline
