// One job at a time on a thread of its own: the frame hands it work that needs no GL (the
// shadow map drawn on the CPU), goes on issuing its draws, and waits for the job only when
// it needs what the job made. The thread lives as long as the object; destroying it waits
// for a job still running and then ends the thread. The browser build, which has no
// threads, runs each job as it is started.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace stuntline {

class BackgroundJob {
 public:
  BackgroundJob();
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Starts `job` on the thread, after waiting for the one before to end.
  void start(std::function<void()> job);
  // Waits for the job started last to end; rethrows what it threw. At once when none runs.
  void wait();

 private:
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: the job runs inside start(), and what it threw waits
  // for wait().
  std::exception_ptr failed_;
};
#else
  void run(const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::function<void()> job_;  // the job to run or running; empty when none
  bool busy_ = false;          // a job was handed over and has not ended
  std::exception_ptr failed_;
  std::jthread thread_;  // last: started once everything it uses is made
};
#endif

}  // namespace stuntline
