// A verification worker's judge: a headless game of its own (preferences in memory, no
// ghost) that replays a submitted ride with the game's own simulation and accepts it only
// when the level, its version, the end, the score, the run time and the final state's hash
// all come out as claimed. Each refusal says why in words for the player.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Game.hpp"
#include "platform/net/RecordsWire.hpp"
#include "replay/RideDirector.hpp"

namespace stuntline {

struct Verdict {
  bool accepted = false;
  std::string reason;
};

class RideVerifier {
 public:
  // `base` gives the content folders; the rest of the game's options are the verifier's.
  explicit RideVerifier(const GameOptions& base);
  ~RideVerifier();
  Verdict verify(const net::RecordClaim& claim);
  // The claim a truthful game makes for the ride file's bytes, by playing it here: its
  // level, that level's version, and the end, score, time and hash it plays to (player and
  // nick left empty). None, with `why`, when the file cannot be played to its end.
  std::optional<net::RecordClaim> measure(const std::string& rideBytes, std::string* why);

 private:
  void startGame();
  // How the ride plays here: its result and the run clock's time at its end.
  struct Played {
    ReplayResult result;
    int timeMs = 0;
  };
  std::optional<Played> play(Ride ride);
  GameOptions options_;
  std::unique_ptr<Game> game_;
};

}  // namespace stuntline
