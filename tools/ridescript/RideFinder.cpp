// The ride finder (see RideFinder.hpp).
#include "RideFinder.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "Recorder.hpp"
#include "bike/BikeController.hpp"
#include "core/Engine.hpp"
#include "run/LevelRun.hpp"
#include "ui/MenuPages.hpp"

namespace stuntline {
namespace {

constexpr int kSegmentFrames = 15;   // one decision
constexpr int kLookFrames = 100;     // the steady rider after a candidate move
constexpr int kFlightSegments = 16;  // the longest flight a flip or a look-ahead follows

enum class Throttle { Gas, Coast, Brake };
// Back and Forward hold a lean for the segment. The flips hold it through the flight
// until the flip is past its last quarter, let the bike turn on by itself until the flip
// counts, then level out for the landing (on the ground they keep the nose level).
enum class Lean { Level, NoseUp, NoseDown, Back, Forward, FlipBack, FlipForward };
struct Move {
  Throttle throttle;
  Lean lean;
  // Judged as held until the bike leaves the ground (an approach to a jump at a speed of
  // its own) rather than as one segment followed by the steady rider.
  bool toTakeOff = false;
};
// Move 0 is the steady rider: throttle held, nose kept level. The plain search tries the
// first kPlainMoves; the three-star search tries them all.
constexpr int kPlainMoves = 13;
constexpr std::array<Move, 21> kMoves{{
    {Throttle::Gas, Lean::Level},         {Throttle::Gas, Lean::NoseUp},
    {Throttle::Gas, Lean::NoseDown},      {Throttle::Gas, Lean::Back},
    {Throttle::Gas, Lean::Forward},       {Throttle::Coast, Lean::Level},
    {Throttle::Coast, Lean::NoseUp},      {Throttle::Coast, Lean::NoseDown},
    {Throttle::Coast, Lean::Back},        {Throttle::Coast, Lean::Forward},
    {Throttle::Brake, Lean::Level},       {Throttle::Brake, Lean::NoseUp},
    {Throttle::Brake, Lean::NoseDown},    {Throttle::Gas, Lean::FlipBack},
    {Throttle::Gas, Lean::FlipForward},   {Throttle::Coast, Lean::FlipBack},
    {Throttle::Coast, Lean::FlipForward}, {Throttle::Coast, Lean::Level, true},
    {Throttle::Brake, Lean::Level, true}, {Throttle::Gas, Lean::NoseUp, true},
    {Throttle::Gas, Lean::Back, true},
}};

bool isFlip(const Move& m) { return m.lean == Lean::FlipBack || m.lean == Lean::FlipForward; }

struct Buttons {
  bool accelerate = false, brake = false, left = false, right = false;
};

float noseAngle(const BikeController& bike) {
  const float z = bike.body->transform().eulerAngles().z;
  return z > 180 ? z - 360 : z;
}

// Where a flip move stands in the flight it is held through.
enum class FlipStage { Leaning, Turning, Landing };

// The nose held at `target` degrees, looking a quarter second ahead.
void holdNose(Buttons& b, const BikeController& bike, float target) {
  const float ahead = noseAngle(bike) + 0.25f * glm::degrees(bike.body->angularVelocity().z);
  b.left = ahead < target - 10;
  b.right = ahead > target + 10;
}

Buttons wanted(const Move& m, const BikeController* bike, FlipStage& stage) {
  Buttons b;
  b.accelerate = m.throttle == Throttle::Gas;
  b.brake = m.throttle == Throttle::Brake;
  if (!bike || !bike->isControllable || bike->crash) return b;
  if (isFlip(m)) {
    if (!bike->ride.inAir) {
      stage = FlipStage::Leaning;
      holdNose(b, *bike, 0);
      return b;
    }
    const bool back = m.lean == Lean::FlipBack;
    const float nose = noseAngle(*bike);
    // Armed (past upside down) and in the last quarter of the turn: let go.
    if (stage == FlipStage::Leaning && bike->flip &&
        (back ? nose > -120 && nose < 0 : nose < 120 && nose > 0))
      stage = FlipStage::Turning;
    // The flip counted (its check disarms): level out for the landing.
    if (stage == FlipStage::Turning && !bike->flip) stage = FlipStage::Landing;
    if (stage == FlipStage::Leaning) (back ? b.left : b.right) = true;
    if (stage == FlipStage::Landing) holdNose(b, *bike, 0);
    return b;
  }
  if (m.lean == Lean::Back) {
    b.left = true;
  } else if (m.lean == Lean::Forward) {
    b.right = true;
  } else {
    const float target = m.lean == Lean::NoseUp ? 25.0f : m.lean == Lean::NoseDown ? -20.0f : 0.0f;
    holdNose(b, *bike, target);
  }
  return b;
}

// The four buttons as the rider holds them: one press or release a frame (the throttle
// first; a throttle and a brake never held together), else a plain frame.
class Presser {
 public:
  explicit Presser(Recorder& rec) : rec_(rec) {}
  void step(const Buttons& want) {
    if (held_.brake && !want.brake) return press("up Brake", held_.brake, false);
    if (held_.accelerate && !want.accelerate) return press("up Accelerate", held_.accelerate, false);
    if (want.accelerate && !held_.accelerate) return press("down Accelerate", held_.accelerate, true);
    if (want.brake && !held_.brake) return press("down Brake", held_.brake, true);
    if (want.left != held_.left) return press(want.left ? "down Left" : "up Left", held_.left, want.left);
    if (want.right != held_.right)
      return press(want.right ? "down Right" : "up Right", held_.right, want.right);
    rec_.frame();
  }
  void releaseAll() {
    for (auto [on, name] : {std::pair{&held_.accelerate, "Accelerate"}, std::pair{&held_.brake, "Brake"},
                            std::pair{&held_.left, "Left"}, std::pair{&held_.right, "Right"}})
      if (*on) press(std::string("up ") + name, *on, false);
  }

 private:
  void press(const std::string& line, bool& flag, bool now) {
    rec_.run(line);
    flag = now;
  }
  Recorder& rec_;
  Buttons held_;
};

struct Outcome {
  bool finished = false;
  int crashAt = -1;  // frame of the crash, -1 for none
  float endX = 0;
  int score = 0;
  int frames = 0;
  int coins = 0;
  int flips = 0;
  float horizonX = 0;  // where the bike was at the look-ahead's horizon (three stars)
};

class Ride {
 public:
  Ride(Engine& engine, Recorder& rec) : engine_(engine), presser_(rec) {}

  // A win ends play (the play gate closes); a loss leaves the gate open but takes the
  // heads-up display away.
  bool finished() const { return !LevelRun::of(engine_).isGameStart; }
  bool crashed() const {
    const auto* pages = engine_.service<MenuPages>();
    const Handle<SceneObject> hud = pages ? pages->playPage() : nullptr;
    const BikeController* bike = BikeController::instance(engine_);
    return !hud || !hud->activeInHierarchy() || !bike || bike->crash;
  }
  float x() const {
    const BikeController* bike = BikeController::instance(engine_);
    return bike ? bike->body->transform().position().x : 0;
  }
  int score() const { return BikeController::score(engine_); }
  double time() const { return engine_.time().gameTime(); }

  bool inAir() const {
    const BikeController* bike = BikeController::instance(engine_);
    return bike && bike->ride.inAir && !bike->crash;
  }

  // Plays `frames` frames of the move (or, with `whileInAir`, until the bike is back on
  // the ground); stops early at the finish or a crash.
  Outcome play(int move, int frames, Outcome o = {}, bool whileInAir = false) {
    const Move& m = kMoves[static_cast<std::size_t>(move)];
    if (move != lastMove_) stage_ = FlipStage::Leaning;
    lastMove_ = move;
    for (int f = 0; f < frames && !o.finished && o.crashAt < 0 && (!whileInAir || inAir()); ++f) {
      const BikeController* bike = BikeController::instance(engine_);
      const bool armed = bike && bike->flip;
      presser_.step(wanted(m, bike, stage_));
      ++o.frames;
      o.finished = finished();
      if (!o.finished && crashed()) o.crashAt = o.frames;
      bike = BikeController::instance(engine_);
      if (armed && bike && !bike->flip && !bike->crash) ++o.flips;
    }
    o.endX = x();
    o.score = score();
    o.coins = BikeController::coinsCollected(engine_);
    return o;
  }
  // Plays the move until the bike leaves the ground (at most `frames` frames).
  Outcome playToTakeOff(int move, int frames, Outcome o) {
    for (int f = 0; f < frames && !inAir() && !o.finished && o.crashAt < 0; ++f) o = play(move, 1, o);
    return o;
  }
  void releaseAll() { presser_.releaseAll(); }

 private:
  Engine& engine_;
  Presser presser_;
  int lastMove_ = -1;
  FlipStage stage_ = FlipStage::Leaning;
};

// Runs `fn` in a forked copy of this process and hands back the outcome it wrote.
template <typename Fn>
Outcome inCopy(Fn fn) {
  int fd[2];
  if (pipe(fd) != 0) {
    std::perror("ridescript: pipe");
    std::exit(1);
  }
  std::cout.flush();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("ridescript: fork");
    std::exit(1);
  }
  if (pid == 0) {
    close(fd[0]);
    const Outcome o = fn();
    const bool written = write(fd[1], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
    _exit(written ? 0 : 1);
  }
  close(fd[1]);
  Outcome o;
  o.crashAt = 0;
  if (read(fd[0], &o, sizeof o) != static_cast<ssize_t>(sizeof o)) o = Outcome{false, 0, 0, 0, 0, 0, 0, 0};
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return o;
}

// What the three-star search weighs a look-ahead by: the metres of headway a coin and a
// flip are worth (a coin taken or a flip landed outweighs the few metres a slower
// approach or a flight spent turning loses; air-time points count as much as a coin's
// points), and how far it looks ahead. The first is the search's own; the others lean
// towards coins, flips or a longer look, for a level the first misses.
struct Weighting {
  double coinMetres, flipMetres;
  int lookFrames;
  double airPointMetres() const { return coinMetres / 100; }
};
constexpr std::array<Weighting, 12> kWeightings{{
    {15, 30, kLookFrames},
    {30, 30, kLookFrames},
    {15, 60, kLookFrames},
    {15, 30, 160},
    {30, 60, 160},
    {8, 60, kLookFrames},
    {30, 15, 60},
    {50, 50, 130},
    {20, 40, 200},
    {40, 80, kLookFrames},
    {10, 100, 130},
    {25, 45, 80},
}};

const Weighting& weighting(const FinderGoal& goal) {
  return kWeightings[static_cast<std::size_t>(
      std::clamp(goal.variant, 0, static_cast<int>(kWeightings.size()) - 1))];
}

// How good an outcome is; higher is better.
double rank(const Outcome& o, const FinderGoal& goal) {
  if (o.finished) {
    if (goal.threeStars) return 3e6 + o.score - (o.score > goal.targetScore ? 0 : 1e5) - o.frames * 0.01;
    return 3e6 - o.frames;
  }
  if (o.crashAt < 0) {
    if (!goal.threeStars) return 2e6 + o.endX;
    if (!goal.stunts) return 2e6 + o.endX + 0.06 * o.score;
    const int air = std::max(0, o.score - 100 * o.coins - 200 * o.flips);
    const Weighting& w = weighting(goal);
    return 2e6 + o.horizonX + w.coinMetres * o.coins + w.flipMetres * o.flips + w.airPointMetres() * air;
  }
  return 1e6 + o.crashAt * 100.0 + o.endX;
}

// Messages from a worker to the finder: the index of each move it takes, then one of these.
constexpr int kStuck = -1;
constexpr int kDone = -2;

class Worker {
 public:
  Worker(Engine& engine, Recorder& rec, const FinderGoal& goal, int out)
      : ride_(engine, rec), goal_(goal), out_(out) {}

  // Replays `moves`, then takes moves greedily until the finish (true) or a dead end.
  bool run(const std::vector<int>& moves, const std::map<int, std::set<int>>& bans) {
    const double start = ride_.time();
    for (int m : moves) {
      const Outcome o = ride_.play(m, kSegmentFrames);
      if (o.finished) return done();
      if (o.crashAt >= 0) return stuck();
    }
    int depth = static_cast<int>(moves.size());
    float bestX = ride_.x();
    int sinceProgress = 0;
    headway_ = depth;
    while (ride_.time() - start < goal_.limitSeconds) {
      const auto banned = bans.find(depth);
      auto allowed = [&](int m) { return banned == bans.end() || !banned->second.contains(m); };
      int chosen = -1;
      Outcome best;
      double bestRank = -1;
      const double from = ride_.x();
      auto consider = [&](int m) {
        const Outcome o = inCopy([&] { return lookAhead(m); });
        const double r = rank(o, goal_);
        if (r > bestRank) {
          bestRank = r;
          best = o;
          chosen = m;
        }
      };
      // The steady rider is taken whenever it stays upright and gets on (unless banned
      // here); otherwise, and always when hunting for stars, every move is tried.
      if (allowed(0)) consider(0);
      const bool steadyWill = chosen == 0 && (best.finished || (best.crashAt < 0 && best.endX > from + 1));
      if (goal_.threeStars || !steadyWill)
        for (int m = 1; m < (goal_.stunts ? static_cast<int>(kMoves.size()) : kPlainMoves); ++m)
          if (allowed(m)) consider(m);
      if (chosen < 0 || (!best.finished && best.crashAt >= 0 && best.crashAt < kSegmentFrames + 25))
        return stuck("every move crashes");
      tell(chosen);
      Outcome o = ride_.play(chosen, kSegmentFrames);
      ++depth;
      // A flip is held through the whole flight, a segment at a time.
      for (int more = 0; isFlip(kMoves[static_cast<std::size_t>(chosen)]) && more < kFlightSegments &&
                         ride_.inAir() && !o.finished && o.crashAt < 0;
           ++more, ++depth) {
        tell(chosen);
        o = ride_.play(chosen, kSegmentFrames);
      }
      if (o.finished) return done();
      if (o.crashAt >= 0) return stuck();
      if (ride_.x() > bestX + 1) {
        bestX = ride_.x();
        sinceProgress = 0;
        headway_ = depth;
      } else if (++sinceProgress > 16) {
        return stuck("no headway");
      }
    }
    return stuck();
  }
  void finish() { ride_.releaseAll(); }

 private:
  // A candidate move played from here in a copy of the game: its segment, then the steady
  // rider. Hunting for stars, a flip is held to the look-ahead's horizon and an approach to
  // a jump until the take-off (at most to the horizon), and a look-ahead ending in the air
  // goes on to the landing, so that what the move wins or loses there is counted; the
  // headway is taken at the horizon, the same for every move.
  Outcome lookAhead(int m) {
    const Move& move = kMoves[static_cast<std::size_t>(m)];
    Outcome o = ride_.play(m, kSegmentFrames);
    if (!goal_.stunts) return ride_.play(0, kLookFrames, o);
    const int horizon = kSegmentFrames + weighting(goal_).lookFrames;
    const int rider = isFlip(move) ? m : 0;
    if (move.toTakeOff) o = ride_.playToTakeOff(m, horizon - o.frames, o);
    o = ride_.play(rider, horizon - o.frames, o);
    o.horizonX = o.endX;
    return ride_.play(rider, kFlightSegments * kSegmentFrames, o, true);
  }

  void tell(int v) {
    if (write(out_, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(1);
  }
  bool done() {
    tell(kDone);
    return true;
  }
  bool stuck(const char* why = "a crash") {
    if (verbose_) std::cerr << "ridescript: stuck at x " << ride_.x() << ": " << why << "\n";
    tell(kStuck);
    tell(headway_);
    return false;
  }
  Ride ride_;
  int headway_ = 0;  // the depth at which the bike last got on
  bool verbose_ = std::getenv("RIDESCRIPT_VERBOSE") != nullptr;
  const FinderGoal& goal_;
  int out_;
};

}  // namespace

int finderVariants() { return static_cast<int>(kWeightings.size()); }

bool findRide(Engine& engine, Recorder& rec, const FinderGoal& goal, const std::string& level) {
  std::vector<int> moves;
  std::map<int, std::set<int>> bans;
  std::map<int, int> deadEnds;  // per stretch of 8 segments
  for (int attempt = 1; attempt <= goal.maxAttempts; ++attempt) {
    int fd[2];
    if (pipe(fd) != 0) {
      std::perror("ridescript: pipe");
      return false;
    }
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("ridescript: fork");
      return false;
    }
    if (pid == 0) {
      close(fd[0]);
      Worker worker(engine, rec, goal, fd[1]);
      if (worker.run(moves, bans)) {
        close(fd[1]);
        worker.finish();
        return true;
      }
      _exit(3);
    }
    close(fd[1]);
    int v = 0;
    bool done = false;
    int headway = -1;
    while (read(fd[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) {
      if (v == kDone) done = true;
      if (v == kStuck && read(fd[0], &headway, sizeof headway) != static_cast<ssize_t>(sizeof headway))
        headway = -1;
      if (v < 0) break;
      moves.push_back(v);
    }
    close(fd[0]);
    if (done) {
      // The worker writes the ride out; its exit status is the finder's.
      int status = 0;
      waitpid(pid, &status, 0);
      std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A dead end: back up (further each time the same stretch fails) and ban the move
    // taken there.
    // Segments that got nowhere are dropped first: the dead end is where headway stopped.
    if (headway >= 0 && headway < static_cast<int>(moves.size()))
      moves.resize(static_cast<std::size_t>(headway));
    const int depth = static_cast<int>(moves.size());
    const int tries = ++deadEnds[depth / 8];
    int back = std::min(depth, 3 << std::min(tries - 1, 3));
    int at = depth - back;
    while (at > 0 && bans[at].size() + 1 >= kMoves.size()) bans.erase(at--);
    if (at < static_cast<int>(moves.size())) bans[at].insert(moves[static_cast<std::size_t>(at)]);
    for (auto it = bans.upper_bound(at); it != bans.end();) it = bans.erase(it);
    moves.resize(static_cast<std::size_t>(at));
    std::cerr << "ridescript: " << level << ": dead end at " << depth * kSegmentFrames << " frames (try "
              << attempt << "), backing up to " << at * kSegmentFrames << "\n";
  }
  std::cerr << "ridescript: " << level << ": no ride found in " << goal.maxAttempts << " tries\n";
  return false;
}

}  // namespace stuntline
