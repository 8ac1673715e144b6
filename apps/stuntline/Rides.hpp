// Playing a ride file from the command line (--replay FILE, with --headless or
// --benchmark): the ride checked against the game's levels, played, and its end compared
// with the recorded one.
#pragma once

#include <filesystem>
#include <ostream>

#include "Game.hpp"
#include "replay/Ride.hpp"

namespace stuntline {

// The options of a second game that only plays a ride back beside the player's or a
// worker's: headless, on `base`'s content, its preferences in memory (it banks nothing),
// logging nothing to standard error and riding with no ghost of its own.
GameOptions playbackGameOptions(const GameOptions& base);
// Throws RideFileError naming the file when the ride's level is not one of the game's.
void checkRideLevel(Game& game, const Ride& ride, const std::filesystem::path& file);
// Plays the ride headless as fast as frames run; with `benchmark` prints one JSON line
// (level, end, score, final hash, speed-up over real time, time per frame). 0 when the
// ride ended as recorded, 1 otherwise.
int replayHeadless(Game& game, Ride ride, bool benchmark, std::ostream& out);
// Starts the ride in the window's game; the window loop then shows it.
void startReplay(Game& game, Ride ride);

}  // namespace stuntline
