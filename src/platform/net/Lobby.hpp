// The lobby that several room shards share: which open room names are taken, where each
// open room lives, and which rooms take players who join at random. One server process
// runs its shards on one in-process lobby; several processes share one through Redis.
// A shard asks the lobby only for what it does not hold itself. Every call may come from
// any shard's thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace stuntline::net {

// Where a shard is reached: the address and port its clients connect to.
struct RoomPlace {
  std::string address;
  std::uint16_t port = 0;
  bool operator==(const RoomPlace&) const = default;
};

struct LobbyRoom {
  std::string name;
  RoomPlace place;
};

// What the lobby says of a room name: where the open room bearing it is, that none does,
// or that the lobby cannot be asked now (a shared lobby whose store is down).
struct RoomLookup {
  enum class Outcome { Found, Missing, Unreachable };
  Outcome outcome = Outcome::Missing;
  RoomPlace place;  // when Found
};

class Lobby {
 public:
  virtual ~Lobby() = default;
  // A shard comes into service at `place`.
  virtual void addPlace(const RoomPlace& place) = 0;
  enum class Claim { Made, Taken, Unreachable };
  // Takes `name` for an open room at `place`: Taken when an open room anywhere bears it,
  // Unreachable when the lobby cannot be asked.
  virtual Claim claim(const std::string& name, const RoomPlace& place) = 0;
  // The open room of that name at `place` is gone.
  virtual void release(const std::string& name, const RoomPlace& place) = 0;
  // Whether the room takes players joining at random: open, visible and not full.
  virtual void setJoinable(const std::string& name, const RoomPlace& place, bool joinable) = 0;
  // Where the open room of that name is, or why that is not known.
  virtual RoomLookup lookup(const std::string& name) = 0;
  // Where the open room of that name is; none when it is missing or cannot be asked for.
  std::optional<RoomPlace> find(const std::string& name) {
    const RoomLookup l = lookup(name);
    if (l.outcome != RoomLookup::Outcome::Found) return std::nullopt;
    return l.place;
  }
  // A room that takes players joining at random, at a place other than `here`.
  virtual std::optional<LobbyRoom> findJoinable(const RoomPlace& here) = 0;
  // A place where a new room is better made than `here`: one holding fewer rooms by at
  // least kImbalance (and by a quarter of here's, for many rooms), so that shards filled
  // side by side are left alone and only a real imbalance moves a creator.
  virtual std::optional<RoomPlace> lessLoaded(const RoomPlace& here) = 0;
  static constexpr std::size_t kImbalance = 2;
  static bool worthMoving(double hereRooms, double thereRooms) {
    return thereRooms + std::max<double>(kImbalance, hereRooms / 4) <= hereRooms;
  }
};

}  // namespace stuntline::net
