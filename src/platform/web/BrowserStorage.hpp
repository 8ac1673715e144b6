// The browser's storage behind LastingSaves: the page (index.html) mounts the folder of
// the stored preferences and best rides from IndexedDB and saves it back there; a save
// asked for here starts at once, or right after the one running, and its number comes
// back as the ticket. A page without that machinery (the game run under node) keeps
// nothing and has nothing to wait for.
#pragma once

#include "platform/prefs/LastingSaves.hpp"

namespace stuntline {

class BrowserStorage : public LastingStorage {
 public:
  Ticket requestSave() override;
  bool saved(Ticket ticket) const override;
  std::string where() const override { return "the browser's storage"; }
};

}  // namespace stuntline
