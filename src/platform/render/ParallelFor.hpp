// Work that splits into independent items, spread over a few threads for the length of
// one call: the levels of detail of the meshes and scenery chunks a newly loaded scene
// shows are made in the frame that first draws them, and made one after another they
// froze that frame for tens of milliseconds while the renderer's own threads stood idle.
#pragma once

#include <cstddef>
#include <functional>

namespace stuntline {

// Runs body(i) once for every i in [0, count), on the calling thread and up to
// `threads` - 1 others (none in the browser build, which has no threads), and returns
// when all are done. When a body throws, the items not yet begun are left undone and the
// first exception is rethrown here.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body, unsigned threads = 4);

}  // namespace stuntline
