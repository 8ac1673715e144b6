// A hash of the simulation's state as a ride ends: every rigid body's pose and motion (in
// scene order) and the run's score and coins, bit for bit. Two runs hash alike only when
// they are the same to the last bit of every body.
#pragma once

#include <cstdint>
#include <string>

namespace stuntline {

class Engine;

std::uint64_t hashRideState(const Engine& engine);
// Sixteen hex digits.
std::string hashText(std::uint64_t hash);

}  // namespace stuntline
