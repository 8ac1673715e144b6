/*
 * Runs one job at a time on a worker thread, with busy_ and one condition variable signalling both
 * ways under mutex_. start() sets busy_, run() clears it once the job ends, and wait() sleeps
 * until then. What a job throws stays in failed_ until the next wait().
 */
#include "platform/render/BackgroundJob.hpp"

#include <utility>

namespace stuntline {

#ifdef __EMSCRIPTEN__

BackgroundJob::BackgroundJob() = default;

BackgroundJob::~BackgroundJob() = default;

void BackgroundJob::start(std::function<void()> job) {
  wait();
  try {
    job();
  } catch (...) {
    failed_ = std::current_exception();
  }
}

void BackgroundJob::wait() {
  if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

#else

BackgroundJob::BackgroundJob() : thread_([this](const std::stop_token& stop) { run(stop); }) {}

BackgroundJob::~BackgroundJob() {
  // A job still running ends first (what it writes belongs to the owner being destroyed);
  // what it threw has no one left to take it.
  try {
    wait();
  } catch (...) {
  }
  thread_.request_stop();
  changed_.notify_all();
}

void BackgroundJob::start(std::function<void()> job) {
  // Rethrows what the job before threw; the new job is then not started.
  wait();
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    busy_ = true;
  }
  changed_.notify_all();
}

void BackgroundJob::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

void BackgroundJob::run(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  // False, ending the thread, only when a stop is requested while busy_ is false.
  while (changed_.wait(lock, stop, [this] { return busy_; })) {
    // Destroyed with the mutex held again, so the job's captures are gone before wait() returns.
    std::function<void()> job = std::move(job_);
    lock.unlock();
    std::exception_ptr failed;
    try {
      job();
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    failed_ = failed;
    job_ = nullptr;
    busy_ = false;
    changed_.notify_all();
  }
}

#endif

}  // namespace stuntline
