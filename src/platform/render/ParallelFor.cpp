/*
 * One shared counter hands out the indices, so the calling thread and its helpers each take
 * another item when they finish one, and slow items do not hold up a fixed share.
 */
#include "platform/render/ParallelFor.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace stuntline {

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body, unsigned threads) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex failedMutex;
  std::exception_ptr failed;
  auto work = [&] {
    for (std::size_t i = next++; i < count && !stop; i = next++) {
      try {
        body(i);
      } catch (...) {
        const std::lock_guard lock(failedMutex);
        if (!failed) failed = std::current_exception();
        stop = true;
      }
    }
  };
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: every item runs here.
  (void)threads;
  work();
#else
  {
    // The calling thread counts as one: 3 items with threads = 4 give 2 helpers, and threads = 0
    // gives none.
    const std::size_t helpers = std::min<std::size_t>(count, std::max(1u, threads)) - 1;
    std::vector<std::jthread> others;
    others.reserve(helpers);
    for (std::size_t k = 0; k < helpers; ++k) others.emplace_back(work);
    work();
  }  // the others are joined here
#endif
  // Read without the lock, since the helpers have ended.
  if (failed) std::rethrow_exception(failed);
}

}  // namespace stuntline
