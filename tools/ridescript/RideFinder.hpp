// The ride finder: searches the on-screen buttons' inputs for a ride that reaches a
// level's finish, with the headless game itself as the model. The ride is cut into short
// segments; each segment is one of a few moves (throttle, coast or brake, with the nose
// held level, up or down, or a lean held for a flip). From the state reached so far every
// candidate move is tried in a forked copy of the game, followed by a steady rider for a
// look-ahead, and the move that keeps the bike upright and furthest along (or, for three
// stars, scoring most) is taken. A dead end backs up a few segments and bans the move
// taken there. The three-star search adds flips held through a whole flight, approaches
// held to the take-off, and looks on to the landing; it ranks by headway, coins, flips
// and air time under one of a few weightings. Forked copies stand in for saved states: the game is single-threaded and
// headless, and a copy keeps nothing it changes (the stored preferences are kept in
// memory).
#pragma once

#include <functional>
#include <string>

namespace stuntline {

class Engine;
class Recorder;

struct FinderGoal {
  bool threeStars = false;  // rank by the score, for a score above targetScore
  // The three-star search proper: flips held through a flight, approaches held to the
  // take-off, a look to the landing and the weightings below. Without it a search that
  // ranks by the score takes the plain search's moves (the scoring search).
  bool stunts = false;
  int targetScore = 0;        // three stars: the score to pass
  double limitSeconds = 240;  // of ride time
  int maxAttempts = 80;       // workers started (each after a back-up)
  // Three stars: which of the search's weightings to rank by (see kWeightings), so a
  // level one misses may be tried with another.
  int variant = 0;
};

// How many weightings the three-star search has.
int finderVariants();

// Rides from the current state (the level running, the bike controllable) to the win
// page, pressing the buttons through `rec`, in a forked worker. Returns true in the worker
// that reached the finish (its recorder holds the whole ride); the finder's own process
// returns false when no ride was found. `level` names the level in progress messages.
bool findRide(Engine& engine, Recorder& rec, const FinderGoal& goal, const std::string& level);

}  // namespace stuntline
