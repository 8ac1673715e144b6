// Flips and air time on the bike (see Stunts.hpp for the rules): the flip check of every
// controlled frame tick with its reward, the air-time count of every physics step in the
// air and the payout on landing, and the labels that show them.
#include <cstdio>

#include "bike/BikeController.hpp"

namespace stuntline {
namespace {

// Seconds a flip's label stays up, and the air-time label after a landing or a crash.
constexpr double kFlipLabelSeconds = 0.5;
constexpr double kAirTimeLabelSeconds = 0.3;

void burst(const Handle<ParticleSystem>& particles) {
  if (auto* p = particles.tryGet()) p->emit(1);
}

}  // namespace

void BikeController::SetFlipParticles() {
  const stunts::Flip flipped = stunts::checkFlip(flip, bodyEulerZ());
  if (flipped == stunts::Flip::None) return;
  burst(flipped == stunts::Flip::Back ? backflipParticle : frontflipParticle);
  flipReward(flipped);
}

void BikeController::flipReward(stunts::Flip flipped) {
  score(engine()) += stunts::kFlipPoints;
  if (BikeMenu* m = menu()) m->showFlipLabel(stunts::flipText(flipped));
  startSequence(DisableFlipText(), "DisableFlipText");
  showScore();
}

void BikeController::airTimeStep() {
  if (!stunts::airborneStep(jump, engine().time().fixedStep())) return;
  if (BikeMenu* m = menu()) m->showAirTimeLabel(stunts::airTimeText(jump.airScore));
}

void BikeController::landingPayout() {
  const float seconds = jump.AirTime;
  const int points = stunts::land(jump);
  score(engine()) += points;
  // Each scoring jump in the log, so a ride's air time can be read from its replay.
  if (points > 0) {
    char line[96];
    std::snprintf(line, sizeof line, "BikeController: landed after %.2f s in the air, %d air-time points",
                  seconds, points);
    engine().log().write(line);
  }
  // Also after a jump too short to score, whose label never showed.
  startSequence(DisableAirTimeText(), "DisableAirTimeText");
  showScore();
}

void BikeController::showScore() {
  if (auto* label = scoreText.tryGet()) label->text = stunts::scoreText(score(engine()));
}

Sequence BikeController::DisableFlipText() {
  co_await waitSeconds(kFlipLabelSeconds);
  if (BikeMenu* m = menu()) m->hideFlipLabel();
}

Sequence BikeController::DisableAirTimeText() {
  co_await waitSeconds(kAirTimeLabelSeconds);
  if (BikeMenu* m = menu()) m->hideAirTimeLabel();
}

}  // namespace stuntline
