// One turn of a verification worker: take a submission from the queue, replay it, settle
// it. The worker executable runs it in a loop; tests run it in-process against a real
// Redis.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "RideVerifier.hpp"
#include "platform/net/RecordStore.hpp"

namespace stuntline {

struct WorkerOptions {
  std::string name = "worker";
  // A submission another worker has held this long without settling it is taken over.
  std::chrono::milliseconds claimAfter{30000};
  // A wait after taking each submission, before it is replayed (to see a worker stopped
  // in the middle of one).
  std::chrono::milliseconds hold{0};
};

struct WorkerTally {
  std::uint64_t accepted = 0, refused = 0;
  std::uint64_t settledBefore = 0;  // verified here, but another worker had settled it already
  std::uint64_t leftPending = 0;    // verified here, but Redis did not take the verdict
};

// Takes one submission (waiting up to `wait` for one), verifies it and settles it, with a
// log line for each step. False when none came. Throws std::runtime_error when Redis does
// not answer the request for one.
bool verifyOne(net::RecordStore& store, RideVerifier& verifier, const WorkerOptions& options,
               std::chrono::milliseconds wait, WorkerTally& tally, std::ostream& log);

}  // namespace stuntline
