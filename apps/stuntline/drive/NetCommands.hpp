// Drive commands for runs that meet other games in a room: waiting until the room holds
// a number of players, a label shows a text, an image shows a texture or a log line
// appears (another process acts meanwhile), and expectations on the room, its host and
// the players' properties.
#pragma once

#include "drive/DriveRunner.hpp"

namespace stuntline {

void addNetCommands(DriveRunner& runner);

}  // namespace stuntline
