// One thread of the load generator: the connections of several rooms of four players.
// Each player joins, creates its bike and, while the run lasts, sends what a racing game
// sends: its bike's state (with the rider's progress) once a frame of the race's 40 a
// second, and now and then a reliable call (a probe twice a second, standing for a
// crash's or a finish's); then it leaves. The states carry their send time and sequence
// number, so the receivers can time the relay; the probe calls too, so that lost or
// reordered reliable messages are counted.
//
// The players are spread over client sockets of at most 32 connections each, the four
// players of a room on four different sockets. A socket sends once a frame, at its own
// moment of the frame, as the game's service does: the frame's state and the call due
// travel in one datagram per player. The sockets' moments are spread over the frame,
// since the players of a real race are not in step. The sockets are read every
// millisecond, to time the relays, and ENet acknowledges what arrived as it reads it; or,
// with readPerFrame, once a frame right before the socket sends, as the game reads, so
// that the acknowledgements ride in the frame's datagram (the relay times then include
// the wait for the frame).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/NetHost.hpp"

namespace stuntline::loadgen {

enum class Phase : int { Joining = 0, Measuring = 1, Draining = 2, Leaving = 3, Done = 4 };

struct Endpoint {
  std::string address;
  std::uint16_t port = 0;
};

struct LoadFigures {
  std::uint64_t clients = 0, joined = 0;
  std::uint64_t reliableSent = 0, reliableExpected = 0, reliableReceived = 0, outOfOrder = 0;
  std::uint64_t stateSent = 0, stateExpected = 0, stateReceived = 0;
  std::uint64_t bytesSent = 0, datagramsSent = 0, datagramsReceived = 0;
  std::uint64_t redirects = 0;
  // Reliable calls by the room's server (for a run in which one is killed), and between
  // the players who stay while others churn.
  std::vector<std::uint64_t> expectedByServer, receivedByServer;
  std::uint64_t stayersExpected = 0, stayersReceived = 0, drops = 0;
  std::size_t stateMessageBytes = 0;
  std::vector<float> relayMs;          // bike states, sender to each receiver
  std::vector<float> reliableRelayMs;  // the probe calls
};

class LoadRooms {
 public:
  // Rooms firstRoom .. firstRoom + rooms - 1; room r lives on servers[r % servers.size()].
  // firstSocket numbers this thread's sockets among all threads', so that each socket
  // has a loopback address of its own when the servers are on this machine.
  // A player sent elsewhere by a Redirect follows it. With joinElsewhere the three
  // joiners of a room first connect to the server after the room's, to be sent on.
  // With churn the last player of each room (a quarter of all) drops out now and then
  // (8 s in the room on average) and comes back 0.5 to 3 s later; the others stay.
  LoadRooms(std::vector<Endpoint> servers, int firstRoom, int rooms, int firstSocket, bool readPerFrame,
            bool joinElsewhere, bool churn);
  ~LoadRooms();
  // Runs until the shared phase reaches Done, waiting at most waitMs for a datagram
  // between two passes (0: never sleeps).
  void run(const std::atomic<int>& phase, int waitMs);
  // Players of these rooms that are in a full room.
  std::uint64_t ready() const { return ready_.load(); }
  // Datagrams these players have sent so far; readable while run() goes on.
  std::uint64_t datagramsSent() const { return datagramsSent_.load(); }
  // Bytes these players' sockets sent and received so far, IPv4 and UDP headers included.
  std::uint64_t wireBytesSent() const { return wireBytesSent_.load(); }
  std::uint64_t wireBytesReceived() const { return wireBytesReceived_.load(); }
  static constexpr std::uint64_t kIpUdpHeaderBytes = 20 + 8;
  int sockets() const;
  // Only once run() has returned.
  LoadFigures figures() const;
  static constexpr int kPlayersPerSocket = 32;

 private:
  struct Client;
  struct Group;
  void onEvent(Group& g, const net::NetHost::Event& e, Phase phase);
  void tick(double now, Phase phase);
  // Connects a player that is due (at the start, or back after a drop) and, when
  // mayDrop, drops a churning player whose time in the room is up.
  void churn(Client& c, std::size_t index, double now, bool mayDrop);
  std::size_t entryServer(const Client& c) const;
  bool isStayer(int room, std::int32_t actor) const;

  std::vector<Endpoint> servers_;
  int firstRoom_;
  bool readPerFrame_;
  bool joinElsewhere_;
  bool churn_;
  std::mt19937 random_;
  std::vector<Group> groups_;
  std::vector<Client> clients_;
  std::atomic<std::uint64_t> ready_{0};
  std::atomic<std::uint64_t> datagramsSent_{0};
  std::atomic<std::uint64_t> wireBytesSent_{0}, wireBytesReceived_{0};
  LoadFigures figures_;
};

}  // namespace stuntline::loadgen
