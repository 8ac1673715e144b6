#include "platform/web/BrowserStorage.hpp"

#include <emscripten.h>

// The page's save queue (window.stuntlineStorage, set up in index.html): request() counts
// the request and starts a save; saved is the count of requests the last finished save
// covered.
EM_JS(double, stuntline_request_save, (), {
  const storage = globalThis.stuntlineStorage;
  return storage ? storage.request() : 0;
});
EM_JS(double, stuntline_saved_requests, (), {
  const storage = globalThis.stuntlineStorage;
  return storage ? storage.saved : 0;
});

namespace stuntline {

LastingStorage::Ticket BrowserStorage::requestSave() { return static_cast<Ticket>(stuntline_request_save()); }

bool BrowserStorage::saved(Ticket ticket) const {
  return static_cast<Ticket>(stuntline_saved_requests()) >= ticket;
}

}  // namespace stuntline
