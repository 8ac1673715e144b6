// Drive commands that act as the player's fingers, keys and device (click, down, up, key,
// hold, release, touch, lift, tilt, orientation, screen, type), check what the interface
// shows (expect text, expect active, expect value, until), and the widget state in dumps.
#pragma once

namespace stuntline {

class DriveRunner;

void addInterfaceCommands(DriveRunner& runner);

}  // namespace stuntline
