// Opening a web link in the player's browser. A window run hands the link to the
// system's opener; a headless run has no browser and only writes the link to the log.
// The game reaches the opener as a service (`engine.service<LinkOpener>()`).
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace stuntline {

class LinkOpener : public Service {
 public:
  virtual void open(const std::string& url) = 0;
};

// Window runs: the system's opener (the browser the player set up).
class SystemLinkOpener : public LinkOpener {
 public:
  explicit SystemLinkOpener(Log& log) : log_(log) {}
  void open(const std::string& url) override;

 private:
  Log& log_;
};

// Headless runs: the link goes to the log only.
class LoggedLinkOpener : public LinkOpener {
 public:
  explicit LoggedLinkOpener(Log& log) : log_(log) {}
  void open(const std::string& url) override;

 private:
  Log& log_;
};

}  // namespace stuntline
