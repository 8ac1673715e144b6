// The stunt rules (see Stunts.hpp).
#include "bike/Stunts.hpp"

#include <cmath>

namespace stuntline::stunts {

Flip checkFlip(bool& armed, float z) {
  if (z > 210 && z < 220) armed = true;
  if (!armed) return Flip::None;
  if (z > 320) {
    armed = false;
    return Flip::Back;
  }
  if (z < 30) {
    armed = false;
    return Flip::Front;
  }
  return Flip::None;
}

std::string flipText(Flip flip) {
  switch (flip) {
    case Flip::Back:
      return "Back Flip \n +200";
    case Flip::Front:
      return "Front Flip \n +200";
    case Flip::None:
      break;
  }
  return {};
}

std::string airTimeText(int airScore) { return "Air Time\n  " + std::to_string(airScore); }

std::string scoreText(int score) { return "SCORE : " + std::to_string(score); }

bool airborneStep(Jump& jump, double dt) {
  jump.AirTime += static_cast<float>(dt);
  if (jump.AirTime < 1) return false;
  // 2 points per whole second so far for every 0.02 s, this step's share of it.
  const int perScoringStep = static_cast<int>(jump.AirTime) * 10 / 5;
  jump.pointCarry += perScoringStep * (dt / kScoringStep);
  // The slack keeps a sum of shares that is a whole number in exact arithmetic whole.
  const double whole = std::floor(jump.pointCarry + 1e-9);
  jump.airScore += static_cast<int>(whole);
  jump.pointCarry -= whole;
  return true;
}

int land(Jump& jump) {
  const int points = jump.airScore;
  jump = {};
  return points;
}

}  // namespace stuntline::stunts
