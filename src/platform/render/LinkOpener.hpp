// Opening a web link in the player's browser. A window run hands the link to the
// system's opener; a headless run has no browser and only writes the link to the log.
// The game reaches the opener as a service (`engine.service<LinkOpener>()`). `open`
// says whether the link went to a browser, so the caller can tell the player when not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Engine.hpp"

namespace stuntline {

class LinkOpener : public Service {
 public:
  // True when the system took the link to open it; false when no browser could be had.
  virtual bool open(const std::string& url) = 0;
};

// The first executable file named `program` in the folders of a PATH-style list (':'
// between folders; an empty entry is the current folder); none when no folder holds one.
std::optional<std::filesystem::path> programOnPath(std::string_view program, std::string_view pathList);

// Window runs: the system's opener (the browser the player set up). On a desktop with
// the freedesktop opener, a system without xdg-open on PATH has no way to open a link,
// which the system call itself does not report: that counts as a failure.
class SystemLinkOpener : public LinkOpener {
 public:
  explicit SystemLinkOpener(Log& log) : log_(log) {}
  bool open(const std::string& url) override;

 private:
  Log& log_;
};

// Headless runs: the link goes to the log only, and no browser opens it.
class LoggedLinkOpener : public LinkOpener {
 public:
  explicit LoggedLinkOpener(Log& log) : log_(log) {}
  bool open(const std::string& url) override;

 private:
  Log& log_;
};

}  // namespace stuntline
