/*
 * Keeps three tables in step under one mutex: open rooms by name, the names that take random
 * joiners, and a room count for each place. claim() and release() change the name table and the
 * count together. Held in memory, the lobby can be asked at any time, so no call here answers
 * Unreachable.
 */
#include "platform/net/LocalLobby.hpp"

#include <algorithm>

namespace stuntline::net {

void LocalLobby::addPlace(const RoomPlace& place) {
  std::lock_guard lock(mutex_);
  roomsAt_.try_emplace(keyOf(place), 0);
}

Lobby::Claim LocalLobby::claim(const std::string& name, const RoomPlace& place) {
  std::lock_guard lock(mutex_);
  if (!rooms_.try_emplace(name, place).second) return Claim::Taken;
  ++roomsAt_[keyOf(place)];
  return Claim::Made;
}

void LocalLobby::release(const std::string& name, const RoomPlace& place) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  // Only the place that holds the name can free it; a release from another place changes nothing.
  if (it == rooms_.end() || !(it->second == place)) return;
  rooms_.erase(it);
  joinable_.erase(name);
  if (auto& n = roomsAt_[keyOf(place)]; n > 0) --n;
}

void LocalLobby::setJoinable(const std::string& name, const RoomPlace& place, bool joinable) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  if (it == rooms_.end() || !(it->second == place)) return;
  if (joinable)
    joinable_.insert(name);
  else
    joinable_.erase(name);
}

RoomLookup LocalLobby::lookup(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return {};
  return {RoomLookup::Outcome::Found, it->second};
}

std::optional<LobbyRoom> LocalLobby::findJoinable(const RoomPlace& here) {
  std::lock_guard lock(mutex_);
  for (const auto& name : joinable_) {
    // at() finds the name, since setJoinable() adds only open rooms and release() clears both
    // tables.
    const RoomPlace& p = rooms_.at(name);
    if (!(p == here)) return LobbyRoom{name, p};
  }
  return std::nullopt;
}

std::optional<RoomPlace> LocalLobby::lessLoaded(const RoomPlace& here) {
  std::lock_guard lock(mutex_);
  const std::size_t mine = roomsAt_[keyOf(here)];
  const auto best = std::min_element(roomsAt_.begin(), roomsAt_.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  // With 5 rooms here, a place with 3 qualifies (3 + 2 <= 5) and one with 4 does not; here itself
  // never does.
  if (best == roomsAt_.end() || !worthMoving(static_cast<double>(mine), static_cast<double>(best->second)))
    return std::nullopt;
  return RoomPlace{best->first.first, best->first.second};
}

}  // namespace stuntline::net
