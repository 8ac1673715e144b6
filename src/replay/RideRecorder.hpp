// The recording half of the ride keeper: writes down every frame of a level's run as a Ride
// and closes it when the run ends, then keeps it (the log line, --record's file, the
// level's best runs banked with the win).
//
// While recording, each frame's real length is taken in whole units of 1/10 of the target
// frame time, the remainder carried to the next frame, so that the length the game ran is
// exactly the one written down. A ride ends when the level is won (the frame the finish is
// reached), when it is left (with the frame before the one that asked for a scene load; a
// loss ends it at the loss report unless the bike is put back at a checkpoint after it) or
// when the game ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bike/RiderInput.hpp"
#include "replay/Ride.hpp"
#include "replay/RideHash.hpp"
#include "ui/RideEvents.hpp"

namespace stuntline {

class Engine;

class RideRecorder {
 public:
  // `bestRides`: the best runs' folder (none: kept nowhere); `recordTo`: --record FILE.
  RideRecorder(Engine& engine, RideStateHasher& hasher, std::optional<std::filesystem::path> bestRides,
               std::optional<std::filesystem::path> recordTo);

  // A new ride of `level`, from the frame about to run.
  void start(const std::string& level);
  // Writes down the frame about to run and gives its length as written; none when the
  // ride was won in the frame before, which has ended it (takeEnded).
  std::optional<double> frame(double realSeconds);
  // The rider reading the bike acts on in the frame being run.
  void read(const rider::RiderSample& sample);
  void won(RideEvents::WinBank bank);
  void lost();
  void repositioned();
  // The level is being left (a load asked for, or done): the ride ends.
  void leave();
  // The game is ending: the ride ends as it stands.
  void finish();
  // The ride ended last, kept; none once taken.
  std::optional<Ride> takeEnded();

 private:
  // How a ride would end here: its first `frames` frames, the state after them (the words
  // its hash is taken of, hashed only for the end a ride is given; none taken: hash 0).
  struct EndState {
    std::size_t frames = 0;
    bool taken = false;
    std::vector<std::uint32_t> words;
    int score = 0, coins = 0;
    std::uint64_t hash() const { return taken ? hashRideWords(words) : 0; }
  };

  // The end state now, written over `into` (keeping the room of its words).
  void takeEndState(EndState& into);
  static void close(Ride& ride, RideEnd end, const EndState& state);
  // Closes the ride with `end` at `state` and keeps it.
  void end(RideEnd end, const EndState& state);
  void keep(Ride ride);
  // The run just won sets the level's best time (its clock against the stored best).
  bool setsBestTime(const std::string& level);

  Engine& engine_;
  RideStateHasher& hasher_;
  std::optional<std::filesystem::path> bestRides_;
  std::optional<std::filesystem::path> recordTo_;
  Ride ride_;
  double quantumCarry_ = 0;
  bool wonInFrame_ = false;
  bool lostInFrame_ = false;
  RideEvents::WinBank bank_;  // banks the win when its ride is closed
  bool repositionedInFrame_ = false;
  std::optional<EndState> loss_;
  EndState atFrameStart_;  // the ride as it would end at the frame being run, had it not run
  bool written_ = false;   // --record has written a ride that ended
  std::optional<Ride> ended_;
};

}  // namespace stuntline
