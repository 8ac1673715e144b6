// The start slot of this peer's race bike (see RaceSpawn.hpp).
#include "multiplayer/RaceSpawn.hpp"

#include <optional>
#include <set>
#include <string>

namespace stuntline::race {
namespace {

// The player's "spawn" as a slot of this track; none when absent or out of range.
std::optional<std::size_t> validSlot(const net::Player& p, std::size_t slots) {
  // An absent property and one of another type both end as a null n, which is tested before it is
  // read. With 4 slots the values 0 to 3 pass, while 4 and -1 give none.
  const net::NetValue* v = net::findProperty(p.properties, "spawn");
  const auto* n = v ? std::get_if<std::int32_t>(v) : nullptr;
  if (!n || *n < 0 || static_cast<std::size_t>(*n) >= slots) return std::nullopt;
  return static_cast<std::size_t>(*n);
}

}  // namespace

std::size_t spawnSlot(const net::NetworkService* net, std::size_t slots, Log& log) {
  const net::RoomInfo* room = net ? net->room() : nullptr;
  const net::Player* me = net ? net->localPlayer() : nullptr;
  // With no slots the result is still 0, so a caller must not index an empty list with it.
  // Returning here also keeps slots - 1 in the message below from wrapping around.
  if (!room || !me || slots == 0) return 0;
  const net::NetValue* given = net::findProperty(me->properties, "spawn");
  if (!given && net->offlineMode()) return 0;

  // The room's player order settles a clash. If two players both hold slot 2, the first finds
  // takenBefore empty and keeps it; the second finds 2 there and moves to slot 0 if nobody holds
  // that.
  std::set<std::size_t> taken, takenBefore;
  bool before = true;
  for (const auto& p : room->players) {
    if (p.actor == me->actor) {
      before = false;
      continue;
    }
    if (const auto s = validSlot(p, slots)) {
      taken.insert(*s);
      if (before) takenBefore.insert(*s);
    }
  }
  const auto mine = validSlot(*me, slots);
  if (mine && !takenBefore.contains(*mine)) return *mine;

  // The search avoids the slots of later players too, since they keep a valid claim of their own.
  std::size_t free = 0;
  while (free < slots && taken.contains(free)) ++free;
  // When every slot is held, slot 0 is shared.
  if (free == slots) free = 0;
  const std::string what = !given ? "no \"spawn\" property"
                           : mine
                               ? "the \"spawn\" slot " + std::to_string(*mine) + " is held by another player"
                               : "the \"spawn\" value " + net::describe(*given) +
                                     " is not a slot from 0 to " + std::to_string(slots - 1);
  log.write("race: refused " + what + "; starting from the free slot " + std::to_string(free));
  return free;
}

}  // namespace stuntline::race
