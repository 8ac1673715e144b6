// A hash of the simulation's state as a ride ends: every rigid body's pose and motion (in
// scene order) and the run's score and coins, bit for bit. Two runs hash alike only when
// they are the same to the last bit of every body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stuntline {

class Engine;
class RigidBody;
class SceneObject;

std::uint64_t hashRideState(const Engine& engine);
// The hash of words a RideStateHasher captured.
std::uint64_t hashRideWords(const std::vector<std::uint32_t>& words);
// Sixteen hex digits.
std::string hashText(std::uint64_t hash);

// The same hash for a ride that is hashed every frame: the objects that carry a body are
// gathered by one walk of the scene and kept until the engine's structure version says
// that an object or component came, went or moved, so that a frame's hash costs the
// bodies and not the whole scene.
class RideStateHasher {
 public:
  std::uint64_t hash(const Engine& engine);
  // The 32-bit words that hash is taken of, in order, written to `words` (whose room is
  // kept), so that a state kept every frame in case it is needed is hashed only if it is.
  void capture(const Engine& engine, std::vector<std::uint32_t>& words);

 private:
  struct Entry {
    const SceneObject* object;
    const RigidBody* body;
  };
  const Engine* engine_ = nullptr;
  std::uint64_t version_ = 0;
  std::vector<Entry> bodies_;
  std::vector<std::uint32_t> words_;  // hash()'s room
};

}  // namespace stuntline
