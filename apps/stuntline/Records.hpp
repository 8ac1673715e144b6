// The game's side of the world records, installed when the game is given a records
// service (--records HOST:PORT): a keeper that submits each new best ride (by score and
// by time) of every level once the service can be reached, asks after its verdict, and
// answers the menu's questions (WorldRecords: the boards, the win page's line, the
// record's ride to race). Offline, or with no service given, the game plays as ever; a
// best ride banked meanwhile is submitted when the service answers again.
#pragma once

#include <string>

namespace stuntline {

class Game;

// Installs the keeper when the game's options name a records service.
void installRecords(Game& game);

}  // namespace stuntline
