// Drive commands of the drawing module: `screenshot FILE` writes a PNG of the last frame
// in window runs and fails with a clear message in headless ones.
#pragma once

#include "drive/DriveRunner.hpp"

namespace stuntline {

void addMediaCommands(DriveRunner& runner);

}  // namespace stuntline
