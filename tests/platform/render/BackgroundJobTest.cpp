// The background job: what the job writes is there once wait() returns, jobs run one after
// another in the order started, a job's exception comes out of wait(), and destroying the
// object waits for a job still running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/render/BackgroundJob.hpp"

namespace stuntline {
namespace {

TEST(BackgroundJobTest, WhatAJobWritesIsThereAfterWaitAndJobsRunInTurn) {
  BackgroundJob job;
  std::vector<int> seen;  // written only by the jobs, read only after wait()
  for (int k = 0; k < 200; ++k) job.start([&seen, k] { seen.push_back(k); });
  job.wait();
  ASSERT_EQ(seen.size(), 200u);
  for (int k = 0; k < 200; ++k) EXPECT_EQ(seen[static_cast<std::size_t>(k)], k);
}

TEST(BackgroundJobTest, AJobRunsOnAnotherThreadWhileTheCallerGoesOn) {
  BackgroundJob job;
  std::thread::id ran;
  job.start([&ran] { ran = std::this_thread::get_id(); });
  job.wait();
  EXPECT_NE(ran, std::this_thread::get_id());
  job.wait();  // nothing running: at once
}

TEST(BackgroundJobTest, AJobsExceptionComesOutOfWaitOnce) {
  BackgroundJob job;
  job.start([] { throw std::runtime_error("raster failed"); });
  EXPECT_THROW(job.wait(), std::runtime_error);
  EXPECT_NO_THROW(job.wait());
  int after = 0;
  job.start([&after] { after = 1; });
  job.wait();
  EXPECT_EQ(after, 1);
}

TEST(BackgroundJobTest, DestroyingItWaitsForTheJobRunning) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  {
    BackgroundJob job;
    job.start([done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      *done = true;
    });
  }
  EXPECT_TRUE(*done);
}

}  // namespace
}  // namespace stuntline
