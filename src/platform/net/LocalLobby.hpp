// The lobby of the shards of one server process, held in memory behind a lock.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/net/Lobby.hpp"

namespace stuntline::net {

class LocalLobby final : public Lobby {
 public:
  void addPlace(const RoomPlace& place) override;
  Claim claim(const std::string& name, const RoomPlace& place) override;
  void release(const std::string& name, const RoomPlace& place) override;
  void setJoinable(const std::string& name, const RoomPlace& place, bool joinable) override;
  RoomLookup lookup(const std::string& name) override;
  std::optional<LobbyRoom> findJoinable(const RoomPlace& here) override;
  std::optional<RoomPlace> lessLoaded(const RoomPlace& here) override;

 private:
  using PlaceKey = std::pair<std::string, std::uint16_t>;
  static PlaceKey keyOf(const RoomPlace& p) { return {p.address, p.port}; }
  std::mutex mutex_;
  std::map<std::string, RoomPlace> rooms_;  // open rooms by name
  std::set<std::string> joinable_;
  std::map<PlaceKey, std::size_t> roomsAt_;
};

}  // namespace stuntline::net
