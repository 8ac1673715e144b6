// The way out of a room, from the lobby's room page or from a race: leaves the room and
// brings the player back to the menu with the lobby page open (the rooms page while
// still connected).
#pragma once

namespace stuntline {

class Engine;

void backToLobby(Engine& engine);

}  // namespace stuntline
