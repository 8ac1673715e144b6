// Opens a web link in the system's browser. Window runs offer one; headless runs have
// none and the link is only logged.
#pragma once

#include <string>

namespace stuntline {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void open(const std::string& url) = 0;
};

}  // namespace stuntline
