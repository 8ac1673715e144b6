// ridescript: writes a drive script that rides a level to its finish by pressing the
// on-screen buttons, as a player would. It plays the game headless through the drive
// runner itself: a prelude from a fresh install (menu, level, control choice), then one
// frame at a time a steady rider holds the throttle and leans to keep the bike level,
// pressing and releasing the lean buttons. Every command it runs is written out, so the
// script replays the same ride frame for frame (headless runs are deterministic), and
// the script ends with what the ride earned, checked on the win page and in the store.
//   ridescript LEVEL OUT.drive [--prefs DB] [--seconds S]
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Game.hpp"
#include "bike/BikeController.hpp"
#include "drive/DriveRunner.hpp"
#include "drive/DriveScript.hpp"
#include "platform/ui/TextLabel.hpp"
#include "ui/UIManager1.hpp"

namespace stuntline {
namespace {

class Recorder {
 public:
  Recorder(DriveRunner& runner, std::ostream& out) : runner_(runner), out_(out) {}

  // Runs one script line and writes it out (frames are gathered into one `frames N`).
  void run(const std::string& line) {
    flushFrames();
    play(line);
    out_ << line << '\n';
  }
  void frame() {
    play("frames 1");
    ++pendingFrames_;
  }
  void comment(const std::string& text) {
    flushFrames();
    out_ << "# " << text << '\n';
  }
  void flushFrames() {
    if (pendingFrames_) out_ << "frames " << pendingFrames_ << '\n';
    pendingFrames_ = 0;
  }

 private:
  void play(const std::string& line) {
    std::ostringstream err;
    if (runner_.run(parseDriveScript(line), err) != 0) {
      std::cerr << "ridescript: '" << line << "' failed: " << err.str();
      std::exit(1);
    }
  }
  DriveRunner& runner_;
  std::ostream& out_;
  long pendingFrames_ = 0;
};

// The body's nose angle in degrees, positive nose up, in (-180, 180].
float noseAngle(const BikeController& bike) {
  const float z = bike.body->transform().eulerAngles().z;
  return z > 180 ? z - 360 : z;
}

}  // namespace
}  // namespace stuntline

int main(int argc, char** argv) {
  using namespace stuntline;
  if (argc < 3) {
    std::cerr << "usage: ridescript LEVEL OUT.drive [--prefs DB] [--seconds S]\n";
    return 2;
  }
  const std::string level = argv[1];
  const std::string outPath = argv[2];
  std::string prefs = "/tmp/ridescript-prefs.db";
  double limit = 120;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--prefs")
      prefs = argv[i + 1];
    else if (a == "--seconds")
      limit = std::atof(argv[i + 1]);
  }
  std::filesystem::remove(prefs);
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
  const std::string number = level.substr(std::string("Level").size());
  rec.comment("From a fresh install: the menu, the level, then the on-screen buttons.");
  rec.run("frames 3");
  rec.run("click Play");
  rec.run("frames 3");
  rec.run("click " + level);
  rec.run("frames 3");
  rec.run("click UIControlsSelection");
  rec.run("until InGamePanel active 10");
  rec.run("until-scene " + level + " 10");
  rec.run("seconds 2.2");
  rec.run("expect static UIManager1.isGameStart true");
  rec.comment("A steady rider: throttle held, leaning to keep the bike level.");
  rec.run("down Accelerate");
  bool left = false, right = false;
  Engine& engine = game.engine();
  const double start = engine.time().gameTime();
  auto* ui = UIManager1::statics(engine).instance.tryGet();
  while (!(ui && ui->levelCompletePanel && ui->levelCompletePanel->activeInHierarchy())) {
    if (engine.time().gameTime() - start > limit) {
      std::cerr << "ridescript: no finish within " << limit << " s\n";
      return 1;
    }
    if (ui && ui->gameOverPanel && ui->gameOverPanel->activeInHierarchy()) {
      std::cerr << "ridescript: the rider crashed\n";
      return 1;
    }
    const BikeController* bike = BikeController::instance(engine);
    const bool riding = bike && bike->isControllable && !bike->crash;
    const float ahead = riding ? noseAngle(*bike) + 0.25f * glm::degrees(bike->body->angularVelocity().z) : 0;
    const bool wantLeft = riding && ahead < -10, wantRight = riding && ahead > 10;
    if (wantLeft != left) {
      rec.run(std::string(wantLeft ? "down" : "up") + " Left");
      left = wantLeft;
    } else if (wantRight != right) {
      rec.run(std::string(wantRight ? "down" : "up") + " Right");
      right = wantRight;
    } else {
      rec.frame();
    }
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
  rec.comment("Banked: the totals and the reached level (a fresh install starts from 0).");
  rec.run("expect pref score " + shown);
  rec.run("expect pref coins " + std::to_string(coins));
  rec.run("expect pref LevelCompleted " + number);
  rec.comment("The next level loads under its own title.");
  rec.run("click NextLevel");
  rec.run("frames 3");
  const int next = std::atoi(number.c_str()) + 1;
  rec.run("expect text LevelDisplay \"Level " + std::to_string(next) + "\"");
  rec.run("until-scene Level" + std::to_string(next) + " 10");
  rec.comment("Back at the menu, the grid has the next level open.");
  rec.run("load StartScene");
  rec.run("frames 3");
  rec.run("click Play");
  rec.run("frames 3");
  rec.run("expect active Level" + std::to_string(next) + "/Lock false");
  rec.flushFrames();

  std::ofstream out(outPath);
  out << "# " << level << " ridden to its finish with the on-screen buttons, from a fresh install.\n"
      << "# Written by tools/ridescript (ridescript " << level << " FILE): a steady rider holding the\n"
      << "# throttle and leaning to keep the bike level; rerun it when the level or the bike changes.\n"
      << body.str();
  std::cout << "ridescript: " << level << " finished with score " << score << " and " << coins << " coins\n";
  return out ? 0 : 1;
}
