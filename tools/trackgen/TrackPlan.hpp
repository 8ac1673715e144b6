// A level written as a track plan: a few lines of pieces laid end to end along +x
// (flat runs, kicker ramps, landings, straight slopes, gaps) and what sits on them
// (coins, checkpoints, containers, the finish). The plan is read here and laid out
// into ground profiles and placed markers; SceneWriter turns that into a scene file.
//
//   level Level1          the scene's name (first line)
//   world canyon          the world the level is drawn in (Worlds.hpp: meadow, quarry,
//                         canyon, harbour, harbour-night, pass, yard); meadow if none
//   start 6               the bike's x on the track
//   flat 60               ground of this length at the current height
//   ramp 12 3             a kicker: up by 3 over 12, curving up, straight at its lip
//   landing 14 -3         down by 3 over 14: straight from its top, curving out level
//   slope 20 2            a straight incline
//   gap 8 [dy]            no ground for 8 (a jump); the far side is dy higher
//   coins 5 1.2 2.5       5 coins 1.2 above the ground, 2.5 apart, from here on
//   checkpoint            a checkpoint gate here, with a fuel station beside it
//   container 12 2 [sink|tip]
//                         a 12 long, 2 high container standing here, with a plank up to
//                         its top; the first touch makes a "sink" one sink into the
//                         ground and a "tip" one, resting on a plinth, tip forward
//   dropramp 8 2          a plank ramp here, up by 2 over 8, that stands raised until
//                         the bike comes near and then drops into place
//   liftgate 25           a pad here; 25 further on a container lies across the track
//                         and lifts out of the way once the pad is touched
//   finish                the finish gate here
//   hint 5 Lean back (<)  a sign behind the track 5 ahead of here (back, when negative)
//                         with a line of help on it (the rest of the line, up to 48
//                         characters: letters, digits, spaces and plain punctuation); it
//                         lays no piece, so the ground is the same with or without it
//   repeat 3 ... end      the lines between laid 3 times over (PlanLines.hpp)
//   race                  the plan is a race track: no bike stands in it; the race
//                         manager spawns each rider's at one of four spawn points behind
//                         the start (RaceScene.hpp)
// A gap's pit holds water: falling in ends the run. "#" starts a comment. The level's name is a plain file
// name (letters, digits, '_', '-'), since the scene is written as NAME.json in the output folder.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "Worlds.hpp"

namespace trackgen {

struct Point {
  float x = 0, y = 0;
};

// One continuous stretch of ground (gaps split the track into sections).
struct Section {
  std::vector<Point> profile;
  std::vector<std::string> pieces;  // kinds laid in this section, for the objects' names
};

struct Marker {
  enum class Kind { Coin, CheckPoint, Container, DropRamp, LiftGate, Finish, Hint } kind;
  // What the first touch does to a container.
  enum class Motion { None, Sink, Tip };
  Point at;                     // on the ground (coins: their centre; containers: the middle of their base)
  float width = 0, height = 0;  // containers; drop ramps: length and rise
  Motion motion = Motion::None;
  float reach = 0;        // lift gates: from the pad to the gate
  std::string text = {};  // hints: the line the sign shows
};

struct Plan {
  std::string level;
  std::string world = std::string(kDefaultWorld);
  float startX = 4;
  bool race = false;
  std::vector<Section> sections;
  std::vector<Marker> markers;
  int coinCount() const;
  // The ground height under x (straight across gaps).
  float groundAt(float x) const;
};

// What a plan may hold. A level is a few hundred metres with a few dozen coins; these
// bounds sit far above that and stop a mistyped plan (a stray zero on a coin count) from
// laying out a scene of gigabytes.
struct PlanLimits {
  static constexpr std::size_t kTextBytes = 1 << 20;  // the plan file
  static constexpr std::size_t kNameLength = 64;      // the level's name
  static constexpr int kPieces = 1000;                // ground pieces and gaps
  static constexpr int kCoins = 2000;                 // coins over the whole plan
  static constexpr int kCheckpoints = 100;
  static constexpr int kContainers = 500;      // containers, drop ramps and lift gates
  static constexpr float kPieceLength = 1000;  // one piece or gap
  static constexpr float kTrackLength =
      20000;                              // from the first ground to the last, and the start x either way
  static constexpr float kRise = 200;     // one piece's (or gap's) change of height
  static constexpr float kHeight = 5000;  // the ground's height anywhere
  static constexpr float kSize = 100;     // a container's sides, a coin's height and spacing
  static constexpr std::size_t kHintLength = 48;  // a hint's line
  static constexpr int kHints = 100;
};

class PlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a plan; a fault (also a plan beyond PlanLimits) throws PlanError naming the
// source and line.
Plan readPlan(const std::string& text, const std::string& source);

}  // namespace trackgen
