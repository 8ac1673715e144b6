// A level written as a track plan: a few lines of pieces laid end to end along +x
// (flat runs, kicker ramps, landings, straight slopes, gaps) and what sits on them
// (coins, checkpoints, containers, the finish). The plan is read here and laid out
// into ground profiles and placed markers; SceneWriter turns that into a scene file.
//
//   level Level1          the scene's name (first line)
//   start 6               the bike's x on the track
//   flat 60               ground of this length at the current height
//   ramp 12 3             a kicker: up by 3 over 12, curving up, straight at its lip
//   landing 14 -3         down by 3 over 14: straight from its top, curving out level
//   slope 20 2            a straight incline
//   gap 8 [dy]            no ground for 8 (a jump); the far side is dy higher
//   coins 5 1.2 2.5       5 coins 1.2 above the ground, 2.5 apart, from here on
//   checkpoint            a checkpoint gate here
//   container 3 2         a 3 wide, 2 high container standing here
//   finish                the finish gate here
// "#" starts a comment.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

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
  enum class Kind { Coin, CheckPoint, Container, Finish } kind;
  Point at;  // on the ground (coins: their centre)
  float width = 0, height = 0;
};

struct Plan {
  std::string level;
  float startX = 4;
  std::vector<Section> sections;
  std::vector<Marker> markers;
  int coinCount() const;
  // The ground height under x (straight across gaps).
  float groundAt(float x) const;
};

class PlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a plan; a fault throws PlanError naming the source and line.
Plan readPlan(const std::string& text, const std::string& source);

}  // namespace trackgen
