// One thread of the load generator: a client endpoint carrying the connections of
// several rooms of four players. Each player joins, creates its bike, streams its state
// at 60 Hz and sends a remote call at 40 Hz while the run lasts, then leaves. The remote
// calls carry their send time and a sequence number, so the receivers can time the relay
// and count what never arrived.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/NetHost.hpp"

namespace stuntline::loadgen {

enum class Phase : int { Joining = 0, Measuring = 1, Draining = 2, Leaving = 3, Done = 4 };

struct LoadFigures {
  std::uint64_t clients = 0, joined = 0;
  std::uint64_t reliableSent = 0, reliableExpected = 0, reliableReceived = 0, outOfOrder = 0;
  std::uint64_t stateSent = 0, stateReceived = 0;
  std::uint64_t bytesSent = 0;
  std::size_t stateMessageBytes = 0;
  std::vector<float> relayMs;
};

class LoadRooms {
 public:
  LoadRooms(std::string address, std::uint16_t port, int firstRoom, int rooms);
  ~LoadRooms();
  // Runs until the shared phase reaches Done.
  void run(const std::atomic<int>& phase);
  // Players of these rooms that are in a full room.
  std::uint64_t ready() const { return ready_.load(); }
  LoadFigures figures() const;

 private:
  struct Client;
  void onEvent(const net::NetHost::Event& e, Phase phase);
  void tick(double now, Phase phase);

  std::string address_;
  std::uint16_t port_;
  int firstRoom_;
  std::unique_ptr<net::NetHost> host_;
  std::vector<Client> clients_;
  std::unordered_map<net::NetHost::PeerId, std::size_t> byPeer_;
  std::atomic<std::uint64_t> ready_{0};
  LoadFigures figures_;
};

}  // namespace stuntline::loadgen
