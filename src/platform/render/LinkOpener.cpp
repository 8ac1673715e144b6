/*
 * Hands a link to SDL or just logs it; a failed open is logged with SDL's error text and not
 * reported to the caller.
 */
#include "platform/render/LinkOpener.hpp"

#include <SDL2/SDL.h>

namespace stuntline {

void SystemLinkOpener::open(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0)
    log_.write("open link: " + url);
  else
    log_.write("open link: " + url + " could not be opened: " + SDL_GetError());
}

void LoggedLinkOpener::open(const std::string& url) {
  log_.write("open link: " + url + " (no browser in a headless run)");
}

}  // namespace stuntline
