// The ride keeper (see RideDirector.hpp).
#include "replay/RideDirector.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "bike/BikeController.hpp"
#include "bike/BikeStatics.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Slider.hpp"
#include "replay/RideHash.hpp"
#include "storage/LevelBests.hpp"
#include "storage/PreferenceKeys.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

// The level number of a level's scene name ("Level12": 12); none for other scenes.
std::optional<int> levelNumber(const std::string& name) {
  if (name.size() <= 5 || name.compare(0, 5, "Level") != 0) return std::nullopt;
  int n = 0;
  for (std::size_t i = 5; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Frame lengths are written in 1/10 of the target frame time.
constexpr std::uint32_t kUnitsPerFrame = 10;
// A frame longer than this (a debugger's stop) is taken as this long.
constexpr double kLongestFrame = 3600;

}  // namespace

RideDirector::RideDirector(Engine& engine, RideSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
  // What a game stopped while banking a win left beside the kept best runs.
  if (settings_.bestRides)
    for (const RideRank rank : {RideRank::Score, RideRank::Time})
      for (const auto& line : BestRides(*settings_.bestRides, rank).settle(engine_.preferences()))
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
    if (mode_ == Mode::Recording) endLeftRide();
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
      return recordFrame(realSeconds);
    case Mode::Playing:
      if (next_ < played_.frames.size()) return playFrame();
      endPlaying();
      if (plan_.leaving) leaveWatching();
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
  if (mode_ != Mode::Playing) return 0;
  hideWatching(plan_.hidden(next_));
  return plan_.unseenBefore(next_);
}

void RideDirector::sceneChanged() {
  // The old scene is gone with the frame that loaded the new one.
  if (mode_ == Mode::Recording) endLeftRide();
  if (mode_ == Mode::Playing) endPlaying();
  dropGhost();
  if (watching()) showWatching(false);
  hideWatching(false);
  plan_ = WatchPlan{};
  mode_ = Mode::Idle;

  SceneManager* s = scenes();
  const std::string name = s ? s->currentName() : std::string();
  // A load asked for before play() was called is not the ride's.
  if (pending_ && loadsSeen_ > pendingFrom_) {
    if (pending_->level == name) {
      startPlaying();
      return;
    }
    pending_.reset();
    pendingWatch_ = false;
  }
  if (levelNumber(name)) startRecording(name);
}

// --- recording -----------------------------------------------------------------------------

void RideDirector::endLeftRide() {
  // The ride ends with the frame before the last one, whose end state was taken as the
  // last one began; a loss reported before it ends the ride at the report.
  Ride ride = std::move(ride_);
  if (loss_)
    close(ride, RideEnd::Loss, *loss_);
  else
    close(ride, RideEnd::None, atFrameStart_);
  mode_ = Mode::Idle;
  endRide(std::move(ride));
}

void RideDirector::startRecording(const std::string& level) {
  ride_ = Ride{};
  ride_.level = level;
  ride_.bike = engine_.preferences().getInt(prefkeys::Selected, 0);
  ride_.fixedStep = engine_.time().fixedStep();
  ride_.physicsCarry = engine_.physicsCarry();
  ride_.unitsPerSecond =
      static_cast<std::uint32_t>(std::max(1, engine_.time().targetFrameRate())) * kUnitsPerFrame;
  if (const UIManager1* menu = UIManager1::statics(engine_).instance.tryGet(); menu && menu->Temp)
    ride_.lean = menu->Temp->value();
  // The run's own seed: the same seed gives the same crashes when the ride is played.
  ride_.seed = static_cast<std::uint64_t>(engine_.random().range(1, INT_MAX));
  engine_.random().seed(ride_.seed);
  auto& run = engine_.state<BikeStatics>();
  run.score = 0;
  run.coinsCollected = 0;
  quantumCarry_ = 0;
  wonInFrame_ = lostInFrame_ = repositionedInFrame_ = false;
  loss_.reset();
  takeEndState(atFrameStart_);  // a ride left in its first frame ends with no frames
  mode_ = Mode::Recording;
  startGameTime_ = engine_.time().gameTime();
  startGhost(level);
}

double RideDirector::recordFrame(double realSeconds) {
  if (!ride_.frames.empty()) {
    // The previous frame's end state.
    takeEndState(atFrameStart_);
    if (std::exchange(repositionedInFrame_, false)) loss_.reset();
    if (lostInFrame_) {
      loss_ = atFrameStart_;
      lostInFrame_ = false;
    }
    if (wonInFrame_) {
      Ride ride = std::move(ride_);
      close(ride, RideEnd::Win, atFrameStart_);
      mode_ = Mode::Idle;
      endRide(std::move(ride));
      return realSeconds;
    }
  }
  const double ups = ride_.unitsPerSecond;
  const double exact = std::clamp(realSeconds, 0.0, kLongestFrame) + quantumCarry_;
  const double units = std::max(0.0, std::floor(exact * ups + 0.5));
  quantumCarry_ = exact - units / ups;
  RideFrame f;
  f.units = static_cast<std::uint32_t>(units);
  f.timeScale = engine_.time().timeScale();
  f.gate = UIManager1::statics(engine_).isGameStart;
  if (!ride_.frames.empty()) f.sample = ride_.frames.back().sample;
  ride_.frames.push_back(f);
  return ride_.frameSeconds(f);
}

void RideDirector::read(rider::RiderSample& sample) {
  if (mode_ == Mode::Recording && !ride_.frames.empty()) {
    ride_.frames.back().sample = sample;
  } else if (mode_ == Mode::Playing && next_ > 0) {
    sample = played_.frames[next_ - 1].sample;
  } else if (mode_ == Mode::Watched) {
    sample = {};  // the ride is over: nobody rides the bike
  }
}

void RideDirector::won(WinBank bank) {
  if (mode_ == Mode::Recording) {
    wonInFrame_ = true;
    bank_ = std::move(bank);
    return;
  }
  if (mode_ == Mode::Playing) playedEnd_ = RideEnd::Win;
  if (bank) bank(nullptr);
}

void RideDirector::lost() {
  if (mode_ == Mode::Recording) lostInFrame_ = true;
  if (mode_ == Mode::Playing) playedEnd_ = RideEnd::Loss;
}

void RideDirector::repositioned() {
  if (mode_ == Mode::Playing) playedEnd_ = RideEnd::None;
  if (mode_ != Mode::Recording || ride_.frames.empty()) return;
  // The loss stands until the frame is over: a fresh bike before any checkpoint is the
  // level loaded again, which ends the ride at its loss in this very frame.
  repositionedInFrame_ = true;
  lostInFrame_ = false;
  ride_.repositions.push_back(static_cast<std::uint32_t>(ride_.frames.size() - 1));
}

void RideDirector::finish() {
  if (mode_ != Mode::Recording) return;
  EndState now;
  takeEndState(now);
  // The frame just run as the next frame would take it.
  if (std::exchange(repositionedInFrame_, false)) loss_.reset();
  if (lostInFrame_) loss_ = now;
  Ride ride = std::move(ride_);
  if (loss_ && !wonInFrame_)
    close(ride, RideEnd::Loss, *loss_);
  else
    close(ride, wonInFrame_ ? RideEnd::Win : RideEnd::None, now);
  mode_ = Mode::Idle;
  endRide(std::move(ride));
}

void RideDirector::takeEndState(EndState& into) {
  const auto& run = engine_.state<BikeStatics>();
  into.frames = ride_.frames.size();
  into.taken = true;
  hasher_.capture(engine_, into.words);
  into.score = run.score;
  into.coins = run.coinsCollected;
}

void RideDirector::close(Ride& ride, RideEnd end, const EndState& state) {
  ride.frames.resize(std::min(ride.frames.size(), state.frames));
  ride.end = end;
  ride.finalHash = state.hash();
  ride.score = state.score;
  ride.coins = state.coins;
}

void RideDirector::endRide(Ride ride) {
  std::erase_if(ride.repositions, [&](std::uint32_t f) { return f >= ride.frames.size(); });
  const std::string bytes = encodeRide(ride);
  engine_.log().write("ride: " + ride.level + " recorded: " + rideEndName(ride.end) + ", score " +
                      std::to_string(ride.score) + ", " + std::to_string(ride.frames.size()) + " frames, " +
                      std::to_string(bytes.size()) + " bytes, final state " + hashText(ride.finalHash));
  if (settings_.recordTo && (ride.end != RideEnd::None || !written_)) {
    try {
      writeRide(*settings_.recordTo, ride);
      written_ = written_ || ride.end != RideEnd::None;
      engine_.log().write("ride: written to " + settings_.recordTo->string());
    } catch (const RideFileError& e) {
      engine_.log().write(std::string("ride: ") + e.what());
    }
  }
  // A new best run, by score and by time, is banked in its win's transaction.
  std::unique_ptr<BestRides::Staged> best, fastest;
  if (settings_.bestRides && ride.end == RideEnd::Win && bank_) {
    try {
      best = BestRides(*settings_.bestRides).stage(ride);
    } catch (const RideFileError& e) {
      engine_.log().write(std::string("best run: ") + e.what());
    }
    try {
      fastest = BestRides(*settings_.bestRides, RideRank::Time).stage(ride, setsBestTime(ride.level));
    } catch (const RideFileError& e) {
      engine_.log().write(std::string("fastest run: ") + e.what());
    }
  }
  std::vector<WinKeepsake*> parts;
  for (BestRides::Staged* part : {best.get(), fastest.get()})
    if (part) parts.push_back(part);
  KeepsakesTogether both(parts);
  if (WinBank bank = std::exchange(bank_, {})) {
    if (parts.size() > 1)
      bank(&both);
    else
      bank(parts.empty() ? nullptr : parts.front());
  }
  if (best && best->placed())
    engine_.log().write("best run: " + ride.level + " now scores " + std::to_string(ride.score));
  if (fastest && fastest->placed())
    engine_.log().write(
        "fastest run: " + ride.level + " kept as " +
        BestRides(*settings_.bestRides, RideRank::Time).fileOf(ride.level).filename().string());
  lastRide_ = std::move(ride);
}

bool RideDirector::setsBestTime(const std::string& level) {
  const UIManager1* menu = UIManager1::statics(engine_).instance.tryGet();
  const std::optional<int> number = levelNumber(level);
  if (!menu || !number) return false;
  const std::optional<int> kept = storedBest(engine_.preferences(), *number).timeMs;
  const int ms = menu->runClock().milliseconds();
  return ms > 0 && (!kept || ms < *kept);
}

// --- playing -------------------------------------------------------------------------------

void RideDirector::play(Ride ride) {
  const std::string level = ride.level;
  pending_ = std::move(ride);
  pendingWatch_ = false;
  pendingFrom_ = scenes() ? scenes()->loadCount() : 0;
  result_.reset();
  if (UIManager1* menu = UIManager1::statics(engine_).instance.tryGet())
    menu->watchRide(level, levelNumber(level).value_or(0));
  else if (SceneManager* s = scenes())
    s->load(level);
}

bool RideDirector::canWatchAgain() const {
  const auto* s = engine_.service<SceneManager>();
  return lastRide_ && s && lastRide_->level == s->currentName();
}

void RideDirector::watch(Ride ride) {
  play(std::move(ride));
  pendingWatch_ = true;
}

void RideDirector::watchAgain() {
  if (lastRide_) watch(*lastRide_);
}

void RideDirector::stopWatching() {
  if (mode_ == Mode::Playing)
    plan_.leaving = true;  // the frames left run unseen before the next shown one
  else if (mode_ == Mode::Watched)
    leaveWatching();
}

void RideDirector::setWatchSpeed(int framesPerShown) { plan_.speed = std::max(1, framesPerShown); }

void RideDirector::leaveWatching() {
  plan_.leaving = false;
  showWatching(false);
  UIManager1* menu = UIManager1::statics(engine_).instance.tryGet();
  if (played_.end != RideEnd::Win) {
    // No win page to go back to (a lost ride played from its file): the menu.
    engine_.log().write("watch: left; " + played_.level + " was not won, back to the menu");
    if (menu) menu->OnMenu();
    return;
  }
  // What the win page showed when the ride was ridden (a ride that ran off its recording
  // would show less).
  auto& run = engine_.state<BikeStatics>();
  run.score = played_.score;
  run.coinsCollected = played_.coins;
  engine_.log().write("watch: left; the win page of " + played_.level + " again, score " +
                      std::to_string(played_.score));
  if (menu) menu->showWinPageAgain();
}

void RideDirector::hideWatching(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (UIManager1* menu = UIManager1::statics(engine_).instance.tryGet()) menu->coverWatching(hidden);
}

void RideDirector::startPlaying() {
  played_ = std::move(*pending_);
  pending_.reset();
  plan_ = pendingWatch_ ? watchPlanFor(played_) : WatchPlan{.frames = played_.frames.size()};
  pendingWatch_ = false;
  lastRide_ = played_;  // a watched ride can be watched again
  next_ = 0;
  playedEnd_ = RideEnd::None;
  engine_.setPhysicsCarry(played_.physicsCarry);
  engine_.time().setFixedStep(played_.fixedStep);
  engine_.random().seed(played_.seed);
  auto& run = engine_.state<BikeStatics>();
  run.score = 0;
  run.coinsCollected = 0;
  if (UIManager1* menu = UIManager1::statics(engine_).instance.tryGet(); menu && menu->Temp)
    menu->Temp->setValue(played_.lean);
  mode_ = Mode::Playing;
  startGameTime_ = engine_.time().gameTime();
  showWatching(true);
  engine_.log().write("replay: " + played_.level + ", " + std::to_string(played_.frames.size()) +
                      " frames (" + std::to_string(played_.seconds()) + " s)");
  if (plan_.showFrom > 0)
    engine_.log().write("watch: the winning run of " + played_.level + " from frame " +
                        std::to_string(plan_.showFrom) + ", where the bike was put back at a checkpoint");
}

double RideDirector::playFrame() {
  const RideFrame& f = played_.frames[next_];
  // Only the frames watched are heard; the others run with every source at no gain.
  if (auto* audio = engine_.service<AudioService>()) audio->setSilenced(!plan_.watched(next_));
  engine_.time().setTimeScale(f.timeScale);
  UIManager1::statics(engine_).isGameStart = f.gate;
  // The bike was put back as this frame's input ran; the button's handler does it again.
  if (std::binary_search(played_.repositions.begin(), played_.repositions.end(), next_))
    if (UIManager1* menu = UIManager1::statics(engine_).instance.tryGet()) menu->OnRepos();
  ++next_;
  return played_.frameSeconds(f);
}

void RideDirector::endPlaying() {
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
  mode_ = Mode::Watched;
  if (auto* audio = engine_.service<AudioService>()) audio->setSilenced(false);
  hideWatching(false);
}

double RideDirector::playedSeconds() const {
  return mode_ == Mode::Playing || mode_ == Mode::Watched ? engine_.time().gameTime() - startGameTime_ : 0.0;
}

void RideDirector::showWatching(bool watching) {
  if (UIManager1* menu = UIManager1::statics(engine_).instance.tryGet()) menu->showWatching(watching);
}

// --- the ghost -----------------------------------------------------------------------------

void RideDirector::raceNext(Ride ride, std::string name) {
  raced_ = std::move(ride);
  racedName_ = std::move(name);
}

void RideDirector::startGhost(const std::string& level) {
  if (!settings_.ghost) return;
  if (raced_ && raced_->level != level) raced_.reset();
  if (raced_) {
    try {
      ghost_ = settings_.ghost(*raced_);
      if (SceneManager* s = scenes())
        ghostBike_ = s->content().instantiate("GhostBike", nullptr, "GhostBike");
    } catch (const std::exception& e) {
      engine_.log().write(std::string("ghost: ") + e.what() + "; no ghost this run");
      dropGhost();
      return;
    }
    engine_.log().write("ghost: " + racedName_ + "'s run of " + level + " (score " +
                        std::to_string(raced_->score) + ") rides along");
    return;
  }
  if (!settings_.bestRides) return;
  // The settings' choice: the best run by score, or the fastest; a level with no fastest
  // run kept yet (won before the fastest were kept) has its best by score ride along.
  const bool byTime = engine_.preferences().getString(prefkeys::GhostRide) == "time";
  std::optional<Ride> best;
  const char* which = "best";
  try {
    if (byTime) {
      best = BestRides(*settings_.bestRides, RideRank::Time).load(level);
      which = "fastest";
    }
    if (!best) {
      best = BestRides(*settings_.bestRides).load(level);
      which = "best";
    }
  } catch (const RideFileError& e) {
    engine_.log().write(std::string("ghost: ") + e.what() + "; no ghost this run");
    return;
  }
  if (!best) return;
  SceneManager* s = scenes();
  try {
    ghost_ = settings_.ghost(*best);
    if (s) ghostBike_ = s->content().instantiate("GhostBike", nullptr, "GhostBike");
  } catch (const std::exception& e) {
    engine_.log().write(std::string("ghost: ") + e.what() + "; no ghost this run");
    dropGhost();
    return;
  }
  engine_.log().write(std::string("ghost: the ") + which + " run of " + level + " (score " +
                      std::to_string(best->score) + ") rides along");
}

void RideDirector::latePhase(Engine&) {
  if (ghost_) poseGhost();
}

void RideDirector::poseGhost() {
  try {
    ghost_->advanceTo(engine_.time().gameTime() - startGameTime_);
    const auto pose = ghost_->pose();
    SceneObject* bike = ghostBike_.tryGet();
    if (!bike) return;
    bike->setActive(pose.has_value());
    if (!pose) return;
    for (std::size_t i = 0; i < kGhostParts.size(); ++i)
      if (const auto part = bike->findChild(kGhostParts[i]))
        part->transform().setPose((*pose)[i].position, (*pose)[i].rotation);
  } catch (const std::exception& e) {
    engine_.log().write(std::string("ghost: ") + e.what() + "; the ghost leaves");
    dropGhost();
  }
}

void RideDirector::dropGhost() {
  ghost_.reset();
  if (SceneObject* bike = ghostBike_.tryGet()) engine_.destroy(*bike);
  ghostBike_.reset();
}

std::optional<BikePose> bikePoseOf(Engine& engine) {
  const BikeController* bike = BikeController::instance(engine);
  if (!bike) return std::nullopt;
  const Handle<SceneObject> parts[] = {bike->bikeBody, bike->frontFork, bike->frontWheel, bike->rearFork,
                                       bike->rearWheel};
  BikePose pose;
  for (std::size_t i = 0; i < pose.size(); ++i) {
    const SceneObject* part = parts[i].tryGet();
    if (!part) return std::nullopt;
    pose[i] = {part->transform().position(), part->transform().rotation()};
  }
  return pose;
}

RideDirector* rideDirector(const Engine& engine) { return engine.service<RideDirector>(); }

RideDirector& installRideDirector(Engine& engine, RideSettings settings) {
  auto director = std::make_shared<RideDirector>(engine, std::move(settings));
  engine.addService(director);
  engine.setFrameClock(director);
  return *director;
}

}  // namespace stuntline
