// ridescript: writes a drive script that rides a level to its finish by pressing the
// on-screen buttons, as a player would. It plays the game headless through the drive
// runner itself: a prelude from a fresh install (menu, level, control choice), then one
// frame at a time a steady rider holds the throttle and leans to keep the bike level,
// pressing and releasing the lean buttons. Every command it runs is written out, so the
// script replays the same ride frame for frame (headless runs are deterministic), and
// the script ends with what the ride earned, checked on the win page and in the store.
// With --back-flip it rides to the level's first jump instead, leans back for a back flip
// and levels out for the landing, and checks the flip's label and its 200 points.
// --lean-at X starts the lean at x = X if the bike reaches it before the take-off, and
// --release-at DEG lets go once the nose, past upside down, is above DEG (default -120).
// With --find the ride is searched for instead (RideFinder.hpp), for levels a steady
// rider cannot finish; --three-stars searches for a ride that lights all three stars
// (--variant K ranks by the search's K-th weighting: RideFinder.hpp).
// --find-scoring takes the moves that score most, as the three-star search does, and
// keeps the ride whatever stars it lights: a way to the finish where the search for the
// furthest move runs into a dead end.
// A level past the first starts from a store where the levels before it are done.
// --crash-first rides under throttle (and a lean back past the first checkpoint) until the
// rider crashes, takes the loss page's fresh bike at the last checkpoint and rides on from
// there (a run with a loss in it).
// RIDESCRIPT_VERBOSE=1 prints where the search got stuck and the coins left at the end.
// --coins-of RIDE.drive plays a written ride script instead and prints each coin the ride
// left, with how the bike passed under or over it (height, speed, in the air or not):
// why a search misses coins.
// --expect-anew RIDE.drive plays a written ride script's presses again and writes it out
// with its header and presses as they were and what the ride earns checked anew (the
// stars, the banked coins): for a level whose star thresholds changed.
//   ridescript LEVEL OUT.drive [--back-flip [--lean-at X] [--release-at DEG] | --find |
//              --three-stars | --find-scoring | --coins-of RIDE.drive |
//              --expect-anew RIDE.drive] [--variant K] [--crash-first]
//              [--prefs DB] [--seconds S]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Game.hpp"
#include "Recorder.hpp"
#include "RideFinder.hpp"
#include "bike/BikeController.hpp"
#include "drive/DriveRunner.hpp"
#include "drive/DriveScript.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/MenuPages.hpp"
#include "ui/ScoreCount.hpp"

namespace stuntline {
namespace {

// The lean buttons as the rider holds them: one press or release a frame, the left one
// first, else a plain frame, so the script shows exactly what was pressed when.
class LeanButtons {
 public:
  explicit LeanButtons(Recorder& rec) : rec_(rec) {}
  void step(bool wantLeft, bool wantRight) {
    if (wantLeft != left_) {
      rec_.run(std::string(wantLeft ? "down" : "up") + " Left");
      left_ = wantLeft;
    } else if (wantRight != right_) {
      rec_.run(std::string(wantRight ? "down" : "up") + " Right");
      right_ = wantRight;
    } else {
      rec_.frame();
    }
  }
  void releaseBoth() {
    if (left_) rec_.run("up Left");
    if (right_) rec_.run("up Right");
    left_ = right_ = false;
  }

 private:
  Recorder& rec_;
  bool left_ = false, right_ = false;
};

// The body's nose angle in degrees, positive nose up, in (-180, 180].
float noseAngle(const BikeController& bike) {
  const float z = bike.body->transform().eulerAngles().z;
  return z > 180 ? z - 360 : z;
}

// From a fresh install to the level running: the menu, the level (with the levels before
// it done), the on-screen buttons.
void playPrelude(Recorder& rec, const std::string& level, int levelNumber) {
  rec.comment("From a fresh install: the menu, the level, then the on-screen buttons.");
  rec.run("frames 3");
  if (levelNumber > 1) {
    rec.comment("The levels before this one are done.");
    rec.run("set-pref LevelCompleted int " + std::to_string(levelNumber - 1));
    rec.run("load StartScene");
    rec.run("frames 3");
  }
  rec.run("click Play");
  rec.run("frames 3");
  rec.run("click " + level);
  rec.run("frames 3");
  rec.run("click UIControlsSelection");
  rec.run("until InGamePanel active 10");
  rec.run("until-scene " + level + " 10");
  rec.run("seconds 2.2");
  rec.run("expect static UIManager1.isGameStart true");
}

// The level's first-star threshold, from the menu's per-level list (0 for none).
int levelMinScore(Engine& engine, int levelNumber) {
  const auto* pages = engine.service<MenuPages>();
  return pages ? pages->firstStarScore(levelNumber).value_or(0) : 0;
}

// Plays a written ride script's lines up to its finish's checks, writing each out as it
// was; the comment lines before its first command are its header, handed back. A search's
// note of the score it hunted for is written with today's three-star score.
bool playPresses(Recorder& rec, const std::string& file, int levelNumber, std::string& header) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << "ridescript: cannot read " << file << "\n";
    return false;
  }
  const std::string hunted = "Found by a search over the buttons, for a score above ";
  bool inHeader = true;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# The finish:", 0) == 0) return true;
    if (line.rfind("# From a fresh install", 0) == 0) inHeader = false;
    if (inHeader) {
      header += line + "\n";
    } else if (line.rfind("# " + hunted, 0) == 0) {
      rec.comment(hunted + std::to_string(levelMinScore(rec.runner().game().engine(), levelNumber) + 1000) +
                  " (three stars).");
    } else if (line.rfind("# ", 0) == 0) {
      rec.comment(line.substr(2));
    } else if (!line.empty()) {
      rec.run(line);
    }
  }
  std::cerr << "ridescript: " << file << " has no finish\n";
  return false;
}

// How the bike passed a coin: where it was when closest to it along the track.
struct CoinPass {
  float x = 0, y = 0;
  float gap = 1e9f;  // the bike's x distance from the coin then
  float bikeY = 0, speed = 0;
  bool inAir = false;
  bool taken = false;
};

// Plays the ride script a frame at a time, noting for each coin how the bike passed it,
// and prints the coins left at the finish (or where the script ends), and each flight of
// half a second or more: where it took off, how long and how high it went.
int reportMissedCoins(Engine& engine, Recorder& rec, const std::string& file) {
  // By the coin's object (a coin taken flies off before it goes), noted where it stood
  // when first seen; the level's scene is loaded once.
  std::map<const SceneObject*, CoinPass> coins;
  int score = 0;
  struct Flight {
    float fromX = 0, fromY = 0, peak = 0, speed = 0;
    int frames = 0;
  };
  std::vector<Flight> flights;
  bool flying = false;
  auto watch = [&] {
    const BikeController* bike = BikeController::instance(engine);
    if (bike) score = BikeController::score(engine);
    const bool inAir = bike && bike->ride.inAir && !bike->crash;
    if (inAir) {
      const auto b = bike->body->transform().position();
      if (!flying) flights.push_back({b.x, b.y, b.y, bike->body->velocity().x, 0});
      flights.back().peak = std::max(flights.back().peak, b.y);
      ++flights.back().frames;
    }
    flying = inAir;
    for (const auto& coin : engine.findAllByTag("Coin")) {
      const auto p = coin->transform().position();
      const auto [it, first] = coins.try_emplace(coin.get());
      CoinPass& c = it->second;
      if (first) {
        c.x = p.x;
        c.y = p.y;
      }
      if (c.taken ||
          (c.taken = !coin->activeInHierarchy() || std::abs(p.x - c.x) + std::abs(p.y - c.y) > 0.05f))
        continue;
      if (!bike) continue;
      const auto b = bike->body->transform().position();
      if (std::abs(b.x - c.x) < c.gap) {
        c.gap = std::abs(b.x - c.x);
        c.bikeY = b.y;
        c.speed = bike->body->velocity().x;
        c.inAir = bike->ride.inAir;
      }
    }
  };
  for (const DriveCommand& command : readDriveScript(file)) {
    if (command.name == "frames") {
      for (int f = std::atoi(command.args.at(0).c_str()); f > 0; --f) {
        rec.frame();
        watch();
      }
      continue;
    }
    if (command.name == "expect" && command.args.at(0) == "active" &&
        command.args.at(1) == "LevelCompletePanel")
      break;
    if (command.name.rfind("expect", 0) == 0) continue;
    std::string line = command.name;
    for (const std::string& arg : command.args)
      line += " " + (arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg);
    rec.run(line);
    watch();
  }
  int left = 0;
  for (const auto& [at, c] : coins) {
    if (c.taken) continue;
    ++left;
    std::printf(
        "coin left at (%.1f, %.1f): the bike passed %.2f m from it at height %.1f (%+.1f), %.1f m/s, %s\n",
        c.x, c.y, c.gap, c.bikeY, c.bikeY - c.y, c.speed, c.inAir ? "in the air" : "on the ground");
  }
  for (const Flight& f : flights)
    if (f.frames >= 30)
      std::printf("flight from x %.1f at %.1f m/s: %d frames, %.1f m above the take-off\n", f.fromX, f.speed,
                  f.frames, f.peak - f.fromY);
  std::printf("ridescript: %zu coins, %d left, score %d\n", coins.size(), left, score);
  return 0;
}

}  // namespace
}  // namespace stuntline

int main(int argc, char** argv) {
  using namespace stuntline;
  if (argc < 3) {
    std::cerr << "usage: ridescript LEVEL OUT.drive [--back-flip [--lean-at X] [--release-at DEG] | --find | "
                 "--three-stars | --find-scoring | --coins-of RIDE.drive | --expect-anew RIDE.drive] "
                 "[--variant K] [--crash-first] [--prefs DB] [--seconds S]\n";
    return 2;
  }
  const std::string level = argv[1];
  const std::string outPath = argv[2];
  std::string prefs = "/tmp/ridescript-prefs.db";
  double limit = 120;
  bool backFlip = false;
  bool find = false;
  bool crashFirst = false;
  bool scoringOnly = false;  // the three-star search's moves, for a finish with any stars
  FinderGoal goal;
  std::string coinsOf;        // a ride script to play and report the coins it missed
  std::string anew;           // a ride script to play and write out with fresh expectations
  float leanFrom = 1e9f;      // x at which to start leaning back, if before the take-off
  float releaseAt = -120.0f;  // nose angle past upside down at which to let go
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--back-flip")
      backFlip = true;
    else if (a == "--find")
      find = true;
    else if (a == "--crash-first")
      crashFirst = true;
    else if (a == "--three-stars")
      find = goal.threeStars = goal.stunts = true;
    else if (a == "--variant" && i + 1 < argc)
      goal.variant = std::atoi(argv[++i]);
    else if (a == "--find-scoring")
      find = goal.threeStars = scoringOnly = true;
    else if (a == "--expect-anew" && i + 1 < argc)
      anew = argv[++i];
    else if (a == "--coins-of" && i + 1 < argc)
      coinsOf = argv[++i];
    else if (a == "--prefs" && i + 1 < argc)
      prefs = argv[++i];
    else if (a == "--lean-at" && i + 1 < argc)
      leanFrom = static_cast<float>(std::atof(argv[++i]));
    else if (a == "--release-at" && i + 1 < argc)
      releaseAt = static_cast<float>(std::atof(argv[++i]));
    else if (a == "--seconds" && i + 1 < argc)
      limit = std::atof(argv[++i]);
    else {
      std::cerr << "ridescript: unknown option '" << a << "'\n";
      return 2;
    }
  }
  // The search's forked copies of the game must not share a preferences file: it keeps
  // the store in memory.
  if (find || !coinsOf.empty() || !anew.empty()) prefs = "";
  if (!prefs.empty()) std::filesystem::remove(prefs);
  GameOptions options;
  options.headless = true;
  options.prefs = prefs;
  options.logToStderr = false;
  Game game(options);
  game.boot();
  DriveRunner runner(game);
  installDriveCommands(runner);

  std::ostringstream body;
  Recorder rec(runner, body);
  if (!coinsOf.empty()) return reportMissedCoins(game.engine(), rec, coinsOf);
  const std::string number = level.substr(std::string("Level").size());
  const int levelNumber = std::atoi(number.c_str());
  std::string header;  // a ride played anew keeps its own
  if (!anew.empty()) {
    if (!playPresses(rec, anew, levelNumber, header)) return 1;
    find = true;  // the presses end at the win page, as a found ride's do
  } else {
    playPrelude(rec, level, levelNumber);
  }
  Engine& engine = game.engine();
  if (backFlip) {
    rec.comment("Throttle held to the first jump; in the air, lean back until the flip turns on.");
    rec.run("down Accelerate");
    BikeController* bike = BikeController::instance(engine);
    for (int f = 0; f < 40 * 60 && !bike->ride.inAir && bike->body->transform().position().x < leanFrom; ++f)
      rec.frame();
    if (!bike->ride.inAir && bike->body->transform().position().x < leanFrom) {
      std::cerr << "ridescript: the bike never left the ground\n";
      return 1;
    }
    const int before = BikeController::score(engine);
    rec.run("down Left");
    // Hold the lean through the flip's window (nose past upside down) until the bike is
    // nearly round, then let it finish turning by itself.
    for (int f = 0; f < 40 * 3 && !(bike->flip && noseAngle(*bike) > releaseAt && noseAngle(*bike) < 0) &&
                    BikeController::score(engine) == before;
         ++f)
      rec.frame();
    rec.run("up Left");
    for (int f = 0; f < 40 * 3 && BikeController::score(engine) == before; ++f) rec.frame();
    if (BikeController::score(engine) != before + 200) {
      std::cerr << "ridescript: no back flip counted (score " << before << " -> "
                << BikeController::score(engine) << ", crash " << bike->crash << ", in the air "
                << bike->ride.inAir << ")\n";
      return 1;
    }
    rec.comment("The flip is counted in the air: its label pops up and it pays 200.");
    rec.run("expect text FlipLabel \"Back Flip \\n +200\"");
    rec.run("expect static BikeController.score " + std::to_string(before + 200));
    rec.run("expect bike-flag inAir true");
    rec.comment("Level out for the landing and ride on.");
    LeanButtons lean(rec);
    for (int f = 0; f < 40 * 4 && bike->ride.inAir; ++f) {
      const float ahead = noseAngle(*bike) + 0.3f * glm::degrees(bike->body->angularVelocity().z);
      lean.step(ahead<-5, ahead> 5);
    }
    lean.releaseBoth();
    for (int f = 0; f < 40; ++f) rec.frame();
    rec.run("expect bike-flag isControllable true");
    rec.run("expect bike-flag onGround true");
    rec.flushFrames();
    std::ofstream out(outPath);
    out << "# A back flip off " << level
        << "'s first jump with the on-screen buttons, from a fresh install.\n"
        << "# Written by tools/ridescript (ridescript " << level << " FILE --back-flip --lean-at " << leanFrom
        << "); rerun it\n# when the level or the bike changes.\n"
        << body.str();
    std::cout << "ridescript: back flip on " << level << ", score " << BikeController::score(engine) << "\n";
    return out ? 0 : 1;
  }
  const auto* pages = engine.service<MenuPages>();
  auto up = [](const Handle<SceneObject>& page) { return page && page->activeInHierarchy(); };
  const auto winPageUp = [&] { return pages && up(pages->winPage()); };
  const auto lossPageUp = [&] { return pages && up(pages->lossPage()); };
  // The level's first-star threshold, from the menu's per-level list.
  const int minScore = levelMinScore(engine, levelNumber);
  if (find && anew.empty()) {
    goal.targetScore = minScore + 1000;
    goal.limitSeconds = limit;
    rec.comment(goal.threeStars ? "Found by a search over the buttons, for a score above " +
                                      std::to_string(goal.targetScore) + " (three stars)."
                                : "Found by a search over the buttons (throttle, brake, leans).");
    if (!findRide(engine, rec, goal, level)) return 1;
    // Only the worker that reached the finish gets here; on to the win page.
    for (int f = 0; f < 60 * 12 && !winPageUp(); ++f) rec.frame();
  }
  if (crashFirst) {
    rec.comment("Throttle until the rider crashes, leaning back too from 10 m past the first checkpoint");
    rec.comment("(the bike loops out); then a fresh bike at the last checkpoint.");
    rec.run("down Accelerate");
    float leanAt = 1e9f;
    for (const auto& point : engine.findAllByTag("CheckPoint"))
      leanAt = std::min(leanAt, point->transform().position().x + 10);
    bool leaning = false;
    for (int f = 0; f < 40 * 60 && !lossPageUp(); ++f) {
      const BikeController* bike = BikeController::instance(engine);
      if (!leaning && bike && !bike->crash && bike->body->transform().position().x > leanAt) {
        rec.run("down Left");
        leaning = true;
      }
      rec.frame();
    }
    rec.run("expect active GameOverPanel true");
    if (leaning) rec.run("up Left");
    rec.run("up Accelerate");
    rec.run("click Reposition");
    rec.run("seconds 1");
    rec.run("expect static UIManager1.isGameStart true");
  }
  if (!find) rec.comment("A steady rider: throttle held, leaning to keep the bike level.");
  if (!find) rec.run("down Accelerate");
  LeanButtons lean(rec);
  const double start = engine.time().gameTime();
  while (!winPageUp()) {
    if (engine.time().gameTime() - start > limit) {
      std::cerr << "ridescript: no finish within " << limit << " s\n";
      return 1;
    }
    if (lossPageUp()) {
      std::cerr << "ridescript: the rider crashed\n";
      return 1;
    }
    const BikeController* bike = BikeController::instance(engine);
    const bool riding = bike && bike->isControllable && !bike->crash;
    const float ahead = riding ? noseAngle(*bike) + 0.25f * glm::degrees(bike->body->angularVelocity().z) : 0;
    const bool wantLeft = riding && ahead < -10, wantRight = riding && ahead > 10;
    lean.step(wantLeft, wantRight);
  }
  const int score = BikeController::score(engine), coins = BikeController::coinsCollected(engine);
  rec.comment("The finish: the win page is up; the score counts up to the run's score.");
  rec.run("expect active LevelCompletePanel true");
  rec.run("expect static BikeController.score " + std::to_string(score));
  const std::string shown = std::to_string(score);
  auto* winScore = runner.findObject("WinScore").tryGet();
  for (int f = 0; f < 54 * 20; ++f) {
    const auto* label = winScore ? winScore->getComponent<TextLabel>().tryGet() : nullptr;
    if (label && label->text == shown) break;
    rec.frame();
  }
  rec.run("expect text WinScore \"" + shown + "\"");
  const int stars = scorecount::starsLit(score, minScore);
  if (std::getenv("RIDESCRIPT_VERBOSE"))
    for (const auto& coin : engine.findAllByTag("Coin"))
      if (coin->activeInHierarchy())
        std::cerr << "ridescript: coin left at " << coin->transform().position().x << ", "
                  << coin->transform().position().y << "\n";
  if (!anew.empty())
    std::cout << "ridescript: " << level << ": score " << score << " lights " << stars << " stars\n";
  // A three-star search that finished short of three is written all the same (and fails):
  // the best ride it proves, for a level whose thresholds are set from what is proven.
  const bool short3 = goal.threeStars && !scoringOnly && stars < 3;
  if (short3)
    std::cerr << "ridescript: " << level << ": score " << score << " lights " << stars << " stars\n";
  for (int k = 1; k <= 3; ++k)
    rec.run("expect active Star" + std::to_string(k) + " " + (k <= stars ? "true" : "false"));
  rec.comment(
      "Banked: the totals and the reached level (a fresh install starts from 0); the coins\n# with the "
      "first-win and star bonuses.");
  rec.run("expect pref score " + shown);
  rec.run("expect pref coins " + std::to_string(engine.preferences().getInt("coins")));
  rec.run("expect pref LevelCompleted " + number);
  const int next = levelNumber + 1;
  const bool lastLevel = pages && levelNumber >= pages->levelCount();
  if (lastLevel) rec.run("expect active NextLevel false");
  if (!lastLevel) {
    rec.comment("The next level loads under its own title.");
    rec.run("click NextLevel");
    rec.run("frames 3");
    rec.run("expect text LevelDisplay \"Level " + std::to_string(next) + "\"");
    rec.run("until-scene Level" + std::to_string(next) + " 10");
  }
  rec.comment(lastLevel ? "Back at the menu, the whole grid is open."
                        : "Back at the menu, the grid has the next level open.");
  rec.run("load StartScene");
  rec.run("frames 3");
  rec.run("click Play");
  rec.run("frames 3");
  rec.run("expect active Level" + std::to_string(lastLevel ? levelNumber : next) + "/Lock false");
  rec.flushFrames();

  std::ofstream out(outPath);
  if (!anew.empty()) {
    out << header << body.str();
    return out ? 0 : 1;
  }
  out << "# " << level << " ridden to its finish with the on-screen buttons, from a fresh install.\n"
      << (find ? "# Written by tools/ridescript (ridescript " + level + " FILE " +
                     (scoringOnly ? "--find-scoring"
                      : goal.threeStars
                          ? "--three-stars" +
                                (goal.variant ? " --variant " + std::to_string(goal.variant) : std::string())
                          : "--find") +
                     "): a search over the buttons' inputs\n# with the headless game; rerun it when the "
                     "level or the bike changes.\n"
               : "# Written by tools/ridescript (ridescript " + level + " FILE" +
                     (crashFirst ? " --crash-first" : "") +
                     "): a steady rider holding the\n# throttle and leaning to keep the bike level; "
                     "rerun it when the level or the bike changes.\n")
      << body.str();
  std::cout << "ridescript: " << level << " finished with score " << score << " and " << coins << " coins\n";
  return out && !short3 ? 0 : 1;
}
