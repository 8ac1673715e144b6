// Runs drive-script lines against a game and writes out each one it ran, so what a tool
// pressed becomes a script that replays the same ride frame for frame.
#pragma once

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>

#include "drive/DriveRunner.hpp"
#include "drive/DriveScript.hpp"

namespace stuntline {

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
  DriveRunner& runner() { return runner_; }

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

}  // namespace stuntline
