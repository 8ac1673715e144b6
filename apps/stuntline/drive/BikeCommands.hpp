// Drive commands that look at the current bike: its speed, where it is and its ride flags.
#pragma once

#include "drive/DriveRunner.hpp"

namespace stuntline {

void addBikeCommands(DriveRunner& runner);

}  // namespace stuntline
