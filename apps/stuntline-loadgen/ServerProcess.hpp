// Finds the local process that owns a UDP port and reads its CPU time, so the load
// generator can say how much of a core a server on this machine used.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace stuntline::loadgen {

// The process holding a UDP socket bound to `port`; empty when none of ours is found.
std::optional<pid_t> findUdpOwner(std::uint16_t port);
// User plus system CPU seconds of the process; empty when it cannot be read.
std::optional<double> cpuSeconds(pid_t pid);
// Resident memory of the process in kB; empty when it cannot be read.
std::optional<long> residentKb(pid_t pid);

}  // namespace stuntline::loadgen
