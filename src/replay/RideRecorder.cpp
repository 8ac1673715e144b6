// The recording half of the ride keeper (see RideRecorder.hpp).
#include "replay/RideRecorder.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

#include "bike/BikeStatics.hpp"
#include "core/Engine.hpp"
#include "replay/BestRides.hpp"
#include "run/LevelRun.hpp"
#include "storage/LevelBests.hpp"
#include "storage/PreferenceKeys.hpp"

namespace stuntline {
namespace {

// Frame lengths are written in 1/10 of the target frame time.
constexpr std::uint32_t kUnitsPerFrame = 10;
// A frame longer than this (a debugger's stop) is taken as this long.
constexpr double kLongestFrame = 3600;

}  // namespace

RideRecorder::RideRecorder(Engine& engine, RideStateHasher& hasher,
                           std::optional<std::filesystem::path> bestRides,
                           std::optional<std::filesystem::path> recordTo)
    : engine_(engine), hasher_(hasher), bestRides_(std::move(bestRides)), recordTo_(std::move(recordTo)) {}

void RideRecorder::start(const std::string& level) {
  ride_ = Ride{};
  ride_.level = level;
  ride_.bike = engine_.preferences().getInt(prefkeys::Selected, 0);
  ride_.fixedStep = engine_.time().fixedStep();
  ride_.physicsCarry = engine_.physicsCarry();
  ride_.unitsPerSecond =
      static_cast<std::uint32_t>(std::max(1, engine_.time().targetFrameRate())) * kUnitsPerFrame;
  ride_.lean = LevelRun::of(engine_).lean();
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
}

std::optional<double> RideRecorder::frame(double realSeconds) {
  if (!ride_.frames.empty()) {
    // The previous frame's end state.
    takeEndState(atFrameStart_);
    if (std::exchange(repositionedInFrame_, false)) loss_.reset();
    if (lostInFrame_) {
      loss_ = atFrameStart_;
      lostInFrame_ = false;
    }
    if (wonInFrame_) {
      end(RideEnd::Win, atFrameStart_);
      return std::nullopt;
    }
  }
  const double ups = ride_.unitsPerSecond;
  const double exact = std::clamp(realSeconds, 0.0, kLongestFrame) + quantumCarry_;
  const double units = std::max(0.0, std::floor(exact * ups + 0.5));
  quantumCarry_ = exact - units / ups;
  RideFrame f;
  f.units = static_cast<std::uint32_t>(units);
  f.timeScale = engine_.time().timeScale();
  f.gate = LevelRun::of(engine_).isGameStart;
  if (!ride_.frames.empty()) f.sample = ride_.frames.back().sample;
  ride_.frames.push_back(f);
  return ride_.frameSeconds(f);
}

void RideRecorder::read(const rider::RiderSample& sample) {
  if (!ride_.frames.empty()) ride_.frames.back().sample = sample;
}

void RideRecorder::won(RideEvents::WinBank bank) {
  wonInFrame_ = true;
  bank_ = std::move(bank);
}

void RideRecorder::lost() { lostInFrame_ = true; }

void RideRecorder::repositioned() {
  if (ride_.frames.empty()) return;
  // The loss stands until the frame is over: a fresh bike before any checkpoint is the
  // level loaded again, which ends the ride at its loss in this very frame.
  repositionedInFrame_ = true;
  lostInFrame_ = false;
  ride_.repositions.push_back(static_cast<std::uint32_t>(ride_.frames.size() - 1));
}

void RideRecorder::leave() {
  // The ride ends with the frame before the last one, whose end state was taken as the
  // last one began; a loss reported before it ends the ride at the report.
  if (loss_)
    end(RideEnd::Loss, *loss_);
  else
    end(RideEnd::None, atFrameStart_);
}

void RideRecorder::finish() {
  EndState now;
  takeEndState(now);
  // The frame just run as the next frame would take it.
  if (std::exchange(repositionedInFrame_, false)) loss_.reset();
  if (lostInFrame_) loss_ = now;
  if (loss_ && !wonInFrame_)
    end(RideEnd::Loss, *loss_);
  else
    end(wonInFrame_ ? RideEnd::Win : RideEnd::None, now);
}

std::optional<Ride> RideRecorder::takeEnded() { return std::exchange(ended_, std::nullopt); }

void RideRecorder::takeEndState(EndState& into) {
  const auto& run = engine_.state<BikeStatics>();
  into.frames = ride_.frames.size();
  into.taken = true;
  hasher_.capture(engine_, into.words);
  into.score = run.score;
  into.coins = run.coinsCollected;
}

void RideRecorder::close(Ride& ride, RideEnd end, const EndState& state) {
  ride.frames.resize(std::min(ride.frames.size(), state.frames));
  ride.end = end;
  ride.finalHash = state.hash();
  ride.score = state.score;
  ride.coins = state.coins;
}

void RideRecorder::end(RideEnd end, const EndState& state) {
  Ride ride = std::move(ride_);
  close(ride, end, state);
  keep(std::move(ride));
}

void RideRecorder::keep(Ride ride) {
  std::erase_if(ride.repositions, [&](std::uint32_t f) { return f >= ride.frames.size(); });
  const std::string bytes = encodeRide(ride);
  engine_.log().write("ride: " + ride.level + " recorded: " + rideEndName(ride.end) + ", score " +
                      std::to_string(ride.score) + ", " + std::to_string(ride.frames.size()) + " frames, " +
                      std::to_string(bytes.size()) + " bytes, final state " + hashText(ride.finalHash));
  if (recordTo_ && (ride.end != RideEnd::None || !written_)) {
    try {
      writeRide(*recordTo_, ride);
      written_ = written_ || ride.end != RideEnd::None;
      engine_.log().write("ride: written to " + recordTo_->string());
    } catch (const RideFileError& e) {
      engine_.log().write(std::string("ride: ") + e.what());
    }
  }
  // A new best run, by score and by time, is banked in its win's transaction.
  std::unique_ptr<BestRides::Staged> best, fastest;
  if (bestRides_ && ride.end == RideEnd::Win && bank_) {
    try {
      best = BestRides(*bestRides_).stage(ride);
    } catch (const RideFileError& e) {
      engine_.log().write(std::string("best run: ") + e.what());
    }
    try {
      fastest = BestRides(*bestRides_, RideRank::Time).stage(ride, setsBestTime(ride.level));
    } catch (const RideFileError& e) {
      engine_.log().write(std::string("fastest run: ") + e.what());
    }
  }
  std::vector<WinKeepsake*> parts;
  for (BestRides::Staged* part : {best.get(), fastest.get()})
    if (part) parts.push_back(part);
  KeepsakesTogether both(parts);
  if (RideEvents::WinBank bank = std::exchange(bank_, {})) {
    if (parts.size() > 1)
      bank(&both);
    else
      bank(parts.empty() ? nullptr : parts.front());
  }
  if (best && best->placed())
    engine_.log().write("best run: " + ride.level + " now scores " + std::to_string(ride.score));
  if (fastest && fastest->placed())
    engine_.log().write("fastest run: " + ride.level + " kept as " +
                        BestRides(*bestRides_, RideRank::Time).fileOf(ride.level).filename().string());
  ended_ = std::move(ride);
}

bool RideRecorder::setsBestTime(const std::string& level) {
  const LevelRun& run = LevelRun::of(engine_);
  const std::optional<int> number = levelSceneNumber(level);
  if (!run.shown() || !number) return false;
  const std::optional<int> kept = storedBest(engine_.preferences(), *number).timeMs;
  const int ms = run.clock.milliseconds();
  return ms > 0 && (!kept || ms < *kept);
}

}  // namespace stuntline
