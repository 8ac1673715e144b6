// The stunt rules: a flip counted from the body's nose angle frame by frame, and the
// air-time points of a jump, counted every physics step in the air and paid on landing.
// The texts of the flip, air-time and score labels are made here too.
#pragma once

#include <string>

namespace stuntline::stunts {

enum class Flip { None, Back, Front };

constexpr int kFlipPoints = 200;

// One frame tick's flip check on the body's Euler z in degrees, [0, 360): inside the
// window (210, 220) it arms `armed`; an armed flip is counted as a back flip once z is
// above 320 and as a front flip once z is below 30, and counting disarms it. What counts
// is the threshold reached first after the window, whichever way the bike went through it.
Flip checkFlip(bool& armed, float z);

// "Back Flip \n +200" or "Front Flip \n +200" (the line break is a real one).
std::string flipText(Flip flip);
// "Air Time\n  " followed by the jump's points.
std::string airTimeText(int airScore);
// "SCORE : " followed by the level's score.
std::string scoreText(int score);

// Air-time points are counted per 0.02 s of air time, 50 times a second: every such
// stretch of a jump that has lasted at least 1 s earns 2 points per whole second of the
// jump so far. A physics step of another length earns its share of that, so a jump
// scores the same at any physics rate; the shares are kept until they make a point.
constexpr double kScoringStep = 0.02;

// The jump under way.
struct Jump {
  float AirTime = 0;      // seconds in the air so far
  int airScore = 0;       // points earned so far, paid on landing
  double pointCarry = 0;  // earned fractions of a point not yet in airScore
};

// One physics step of dt seconds in the air. True when the jump is scoring (it has lasted
// 1 s or more): the air-time label then shows airScore.
bool airborneStep(Jump& jump, double dt);

// The landing: the jump's points to pay into the score; the jump starts over.
int land(Jump& jump);

}  // namespace stuntline::stunts
