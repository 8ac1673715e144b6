// One turn of a verification worker (see WorkerLoop.hpp).
#include "WorkerLoop.hpp"

#include <thread>

namespace stuntline {

// An entry goes from next() to verify() to settle(), and each entry that settle() is tried on adds
// to exactly one counter of the tally. False means only that no entry came, so a refused ride or a
// failed settle still returns true.
bool verifyOne(net::RecordStore& store, RideVerifier& verifier, const WorkerOptions& options,
               std::chrono::milliseconds wait, WorkerTally& tally, std::ostream& log) {
  const auto q = store.next(options.name, options.claimAfter, wait);
  if (!q) return false;
  const std::string who = "verifier " + options.name + ": ";
  log << who << "took " << q->id << ' ' << q->claim.level
      << (q->reclaimed ? " (from a worker that held it too long)" : "") << std::endl;
  // The entry is already taken here, so a hold longer than another worker's claimAfter lets that
  // worker take it over.
  if (options.hold.count() > 0) std::this_thread::sleep_for(options.hold);
  const Verdict v = verifier.verify(q->claim);
  bool settled = false;
  try {
    // Only this call is guarded: a runtime_error from next() or verify() goes on to the caller.
    settled = store.settle(*q, v.accepted, v.reason);
  } catch (const std::runtime_error& e) {
    // Left pending: a worker takes it again after the claim time.
    ++tally.leftPending;
    log << who << e.what() << "; " << q->id << " is left to be taken again" << std::endl;
    return true;
  }
  if (!settled) {
    ++tally.settledBefore;
    log << who << q->id << " was settled before by another worker; nothing of it counted twice" << std::endl;
    return true;
  }
  ++(v.accepted ? tally.accepted : tally.refused);
  log << who << q->id << (v.accepted ? " accepted: " : " refused: ") << v.reason << std::endl;
  return true;
}

}  // namespace stuntline
