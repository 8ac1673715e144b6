// The browser build's frame loop. A page must hand control back to the browser after
// every frame (a loop that never returns hangs the tab), so the browser calls the frame on
// its display beat until `done` says the run is over; then `finish` runs once.
#pragma once

#include <functional>

namespace stuntline {

// Never returns while frames run: the C++ stack of the caller stays as it is, so what the
// caller owns lives on for the frames.
void runBrowserFrames(std::function<void()> frame, std::function<bool()> done, std::function<void()> finish);

}  // namespace stuntline
