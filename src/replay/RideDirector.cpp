// The ride keeper (see RideDirector.hpp).
#include "replay/RideDirector.hpp"

#include <memory>
#include <utility>

#include "platform/scene/SceneManager.hpp"
#include "run/LevelRun.hpp"

namespace stuntline {

RideDirector::RideDirector(Engine& engine, RideSettings settings)
    : engine_(engine),
      recorder_(engine, hasher_, settings.bestRides, settings.recordTo),
      player_(engine, hasher_),
      ghost_(engine, std::move(settings.ghost), settings.bestRides) {
  // What a game stopped while banking a win left beside the kept best runs.
  if (settings.bestRides)
    for (const RideRank rank : {RideRank::Score, RideRank::Time})
      for (const auto& line : BestRides(*settings.bestRides, rank).settle(engine_.preferences()))
        engine_.log().write(line);
}

RideDirector::~RideDirector() = default;

SceneManager* RideDirector::scenes() { return engine_.service<SceneManager>(); }

// --- the frame clock -----------------------------------------------------------------------

void RideDirector::noticeSceneChange() {
  // A load asked for in the last frame (REPLAY, MENU, a fresh bike before any checkpoint)
  // leaves the level: the ride ends before that frame, whose button already reset the
  // run, as the scene change would end it when the load is immediate.
  if (SceneManager* s = scenes(); s && s->loadRequestCount() != requestsSeen_) {
    requestsSeen_ = s->loadRequestCount();
    if (mode_ == Mode::Recording) {
      recorder_.leave();
      recordingEnded();
    }
  }
  if (SceneManager* s = scenes(); s && s->loadCount() != loadsSeen_) {
    loadsSeen_ = s->loadCount();
    sceneChanged();
  }
}

double RideDirector::frameSeconds(Engine&, double realSeconds) {
  noticeSceneChange();
  switch (mode_) {
    case Mode::Recording:
      if (const std::optional<double> seconds = recorder_.frame(realSeconds)) return *seconds;
      recordingEnded();  // won in the frame before
      break;
    case Mode::Playing:
      if (player_.framesLeft()) return player_.frame();
      endPlaying();
      if (player_.leaving()) player_.leave();
      break;
    case Mode::Idle:
    case Mode::Watched:
      break;
  }
  return realSeconds;
}

int RideDirector::unseenFrames(Engine&) {
  // A load at the end of the last frame starts the ride in the next: it is planned now.
  noticeSceneChange();
  return mode_ == Mode::Playing ? player_.unseenFrames() : 0;
}

void RideDirector::sceneChanged() {
  // The old scene is gone with the frame that loaded the new one.
  if (mode_ == Mode::Recording) {
    recorder_.leave();
    recordingEnded();
  }
  if (mode_ == Mode::Playing) endPlaying();
  ghost_.drop();
  if (watching()) LevelRun::of(engine_).showWatching(false);
  player_.reset();
  mode_ = Mode::Idle;

  SceneManager* s = scenes();
  const std::string name = s ? s->currentName() : std::string();
  if (player_.sceneLoaded(name, loadsSeen_)) {
    lastRide_ = player_.played();  // a watched ride can be watched again
    mode_ = Mode::Playing;
    startGameTime_ = engine_.time().gameTime();
    return;
  }
  if (levelSceneNumber(name)) {
    recorder_.start(name);
    mode_ = Mode::Recording;
    startGameTime_ = engine_.time().gameTime();
    ghost_.start(name);
  }
}

void RideDirector::recordingEnded() {
  mode_ = Mode::Idle;
  if (std::optional<Ride> ride = recorder_.takeEnded()) lastRide_ = std::move(ride);
}

void RideDirector::endPlaying() {
  player_.end();
  mode_ = Mode::Watched;
}

// --- the rider feed and the ride events ----------------------------------------------------

void RideDirector::read(rider::RiderSample& sample) {
  if (mode_ == Mode::Recording)
    recorder_.read(sample);
  else if (mode_ == Mode::Playing)
    player_.read(sample);
  else if (mode_ == Mode::Watched)
    sample = {};  // the ride is over: nobody rides the bike
}

void RideDirector::won(WinBank bank) {
  if (mode_ == Mode::Recording) {
    recorder_.won(std::move(bank));
    return;
  }
  if (mode_ == Mode::Playing) player_.endedAs(RideEnd::Win);
  if (bank) bank(nullptr);
}

void RideDirector::lost() {
  if (mode_ == Mode::Recording) recorder_.lost();
  if (mode_ == Mode::Playing) player_.endedAs(RideEnd::Loss);
}

void RideDirector::repositioned() {
  if (mode_ == Mode::Playing) player_.endedAs(RideEnd::None);
  if (mode_ == Mode::Recording) recorder_.repositioned();
}

void RideDirector::finish() {
  if (mode_ != Mode::Recording) return;
  recorder_.finish();
  recordingEnded();
}

// --- playing -------------------------------------------------------------------------------

void RideDirector::play(Ride ride) { player_.queue(std::move(ride), false); }

void RideDirector::raceNext(Ride ride, std::string name) { ghost_.raceNext(std::move(ride), std::move(name)); }

void RideDirector::watch(Ride ride) { player_.queue(std::move(ride), true); }

bool RideDirector::canWatchAgain() const {
  const auto* s = engine_.service<SceneManager>();
  return lastRide_ && s && lastRide_->level == s->currentName();
}

void RideDirector::watchAgain() {
  if (lastRide_) watch(*lastRide_);
}

void RideDirector::stopWatching() {
  if (mode_ == Mode::Playing)
    player_.stopWatching();  // the frames left run unseen before the next shown one
  else if (mode_ == Mode::Watched)
    player_.leave();
}

void RideDirector::setWatchSpeed(int framesPerShown) { player_.setSpeed(framesPerShown); }

double RideDirector::playedSeconds() const {
  return mode_ == Mode::Playing || mode_ == Mode::Watched ? engine_.time().gameTime() - startGameTime_ : 0.0;
}

// --- the ghost -----------------------------------------------------------------------------

void RideDirector::latePhase(Engine&) {
  if (ghost_.riding()) ghost_.pose(engine_.time().gameTime() - startGameTime_);
}

RideDirector* rideDirector(const Engine& engine) { return engine.service<RideDirector>(); }

RideDirector& installRideDirector(Engine& engine, RideSettings settings) {
  auto director = std::make_shared<RideDirector>(engine, std::move(settings));
  engine.addService(director);
  engine.setFrameClock(director);
  return *director;
}

}  // namespace stuntline
