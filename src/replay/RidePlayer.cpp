// The playing half of the ride keeper (see RidePlayer.hpp).
#include "replay/RidePlayer.hpp"

#include <algorithm>
#include <utility>

#include "bike/BikeStatics.hpp"
#include "core/Engine.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/scene/SceneManager.hpp"
#include "run/LevelRun.hpp"

namespace stuntline {

RidePlayer::RidePlayer(Engine& engine, RideStateHasher& hasher) : engine_(engine), hasher_(hasher) {}

void RidePlayer::queue(Ride ride, bool watched) {
  const std::string level = ride.level;
  pending_ = std::move(ride);
  pendingWatch_ = watched;
  SceneManager* scenes = engine_.service<SceneManager>();
  pendingFrom_ = scenes ? scenes->loadCount() : 0;
  result_.reset();
  // The menu clears the last run and loads the level; without one the level loads alone.
  if (!LevelRun::of(engine_).watchRide(level) && scenes) scenes->load(level);
}

bool RidePlayer::sceneLoaded(const std::string& name, std::uint64_t loads) {
  if (!pending_ || loads <= pendingFrom_) return false;
  if (pending_->level == name) {
    start();
    return true;
  }
  pending_.reset();
  pendingWatch_ = false;
  return false;
}

void RidePlayer::start() {
  played_ = std::move(*pending_);
  pending_.reset();
  plan_ = pendingWatch_ ? watchPlanFor(played_) : WatchPlan{.frames = played_.frames.size()};
  pendingWatch_ = false;
  next_ = 0;
  playedEnd_ = RideEnd::None;
  engine_.setPhysicsCarry(played_.physicsCarry);
  engine_.time().setFixedStep(played_.fixedStep);
  engine_.random().seed(played_.seed);
  auto& score = engine_.state<BikeStatics>();
  score.score = 0;
  score.coinsCollected = 0;
  LevelRun& run = LevelRun::of(engine_);
  run.setLean(played_.lean);
  run.showWatching(true);
  engine_.log().write("replay: " + played_.level + ", " + std::to_string(played_.frames.size()) +
                      " frames (" + std::to_string(played_.seconds()) + " s)");
  if (plan_.showFrom > 0)
    engine_.log().write("watch: the winning run of " + played_.level + " from frame " +
                        std::to_string(plan_.showFrom) + ", where the bike was put back at a checkpoint");
}

double RidePlayer::frame() {
  const RideFrame& f = played_.frames[next_];
  // Only the frames watched are heard; the others run with every source at no gain.
  if (auto* audio = engine_.service<AudioService>()) audio->setSilenced(!plan_.watched(next_));
  engine_.time().setTimeScale(f.timeScale);
  LevelRun& run = LevelRun::of(engine_);
  run.isGameStart = f.gate;
  // The bike was put back as this frame's input ran; the button's handler does it again.
  if (std::binary_search(played_.repositions.begin(), played_.repositions.end(), next_)) run.putBikeBack();
  ++next_;
  return played_.frameSeconds(f);
}

void RidePlayer::read(rider::RiderSample& sample) const {
  if (next_ > 0) sample = played_.frames[next_ - 1].sample;
}

void RidePlayer::end() {
  const auto& run = engine_.state<BikeStatics>();
  ReplayResult r;
  r.end = playedEnd_;
  r.score = run.score;
  r.coins = run.coinsCollected;
  r.hash = hasher_.hash(engine_);
  r.frames = next_;
  r.asRecorded = next_ == played_.frames.size() && r.end == played_.end && r.score == played_.score &&
                 r.hash == played_.finalHash;
  engine_.log().write(
      "replay: " + played_.level + (r.asRecorded ? " ended as recorded: " : " did not end as recorded: ") +
      rideEndName(r.end) + ", score " + std::to_string(r.score) + ", final state " + hashText(r.hash) +
      (r.asRecorded
           ? std::string()
           : std::string(" (recorded: ") + rideEndName(played_.end) + ", score " +
                 std::to_string(played_.score) + ", final state " + hashText(played_.finalHash) + ")"));
  result_ = r;
  if (auto* audio = engine_.service<AudioService>()) audio->setSilenced(false);
  hide(false);
}

void RidePlayer::leave() {
  plan_.leaving = false;
  LevelRun& run = LevelRun::of(engine_);
  run.showWatching(false);
  if (played_.end != RideEnd::Win) {
    // No win page to go back to (a lost ride played from its file): the menu.
    engine_.log().write("watch: left; " + played_.level + " was not won, back to the menu");
    run.leaveToMenu();
    return;
  }
  // What the win page showed when the ride was ridden (a ride that ran off its recording
  // would show less).
  auto& score = engine_.state<BikeStatics>();
  score.score = played_.score;
  score.coinsCollected = played_.coins;
  engine_.log().write("watch: left; the win page of " + played_.level + " again, score " +
                      std::to_string(played_.score));
  run.showWinPageAgain();
}

int RidePlayer::unseenFrames() {
  hide(plan_.hidden(next_));
  return plan_.unseenBefore(next_);
}

void RidePlayer::setSpeed(int framesPerShown) { plan_.speed = std::max(1, framesPerShown); }

void RidePlayer::reset() {
  hide(false);
  plan_ = WatchPlan{};
}

void RidePlayer::hide(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  LevelRun::of(engine_).coverWatching(hidden);
}

}  // namespace stuntline
