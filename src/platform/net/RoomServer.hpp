// The room server: lobby, rooms, actor numbers, host hand-over, the player-property
// store, relay of remote calls, state streams, creation and destruction, and clock
// replies. Every message a peer sends is checked before anything acts on it (who sends
// it, in which room, on which identity, how big, how often); a broken one is dropped and
// counted, and a peer that keeps sending broken ones is disconnected.
// The dedicated executable, the game's embedded server and the tests all run this.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Lobby.hpp"
#include "platform/net/Messages.hpp"
#include "platform/net/TimeSource.hpp"
#include "platform/net/Transport.hpp"

namespace stuntline::net {

struct ServerOptions {
  std::string bindAddress = "0.0.0.0";
  std::uint16_t port = 7350;  // 0 picks a free port
  std::size_t maxRooms = 256;
  std::size_t maxPeers = 256 * 4 + 64;  // connection slots; ENet visits each on every pass
  // Before a connection is made: slots one IP address may hold, handshakes under way at
  // once, and how long a handshake may take before its slot is given back.
  std::size_t maxPeersPerAddress = 64;
  std::size_t maxHalfOpen = 256;
  std::uint32_t handshakeTimeoutMs = 2000;
  // Messages a peer may send per second, sustained and in one burst.
  double rateLimit = 400;
  double rateBurst = 800;
  // Broken messages after which a peer is disconnected.
  int malformedLimit = 16;
  // The game's check of a compact state's bytes (StatePacker.hpp): one it refuses counts
  // as a broken message. None: compact states are relayed unread.
  std::function<std::optional<std::string>(const PackedState&)> checkPackedState;
  // Objects one player may have in a room at a time.
  std::size_t maxObjectsPerPlayer = 128;
  // Rooms the players of one IP address may be in at once, so that a few addresses
  // cannot take every room. A room counts for each address one of its players is at.
  std::size_t maxRoomsPerAddress = 4;
  // Rooms one IP address may create: a bucket of roomCreateBurst creations, refilled at
  // roomCreateRate a second.
  double roomCreateRate = 0.2;
  double roomCreateBurst = 4;
  // A room that has held one player, and nobody else, for this long is closed: the player
  // is taken out of it. 0 keeps such rooms open.
  double loneRoomSeconds = 600;
  double figuresIntervalSeconds = 60;
  // run(): the shortest round of receive, handle and send. Longer rounds put more
  // messages into each datagram (fewer system calls) and add up to that much latency.
  int roundMicroseconds = 1000;
  std::function<void(std::string_view)> log;  // figures and notices; none when empty
  // Shards (threads of one process, or processes on one machine or many) that share a
  // lobby: open room names are unique across all of them, and a request for a room that
  // another shard holds is answered with a Redirect there. None: this server is on its own.
  std::shared_ptr<Lobby> lobby;
  // The address clients reach this server at, named in the lobby's redirects; the port
  // is the one bound.
  std::string publicAddress = "127.0.0.1";
  // With a lobby: a new room goes to a shard that holds markedly fewer (see
  // Lobby::lessLoaded), for clients that all come in through one shard. Off when the
  // clients are spread over the shards already: creators redirected from every shard at
  // once to the same least loaded one overshoot.
  bool balanceRooms = false;
  // Where the server reads the time and what it listens through. None: the steady clock
  // and UDP. A stepped clock and a memory network let a test run the server in its own
  // thread, polled between the clients' frames.
  std::shared_ptr<TimeSource> clock;
  std::shared_ptr<Transport> transport;
};

// Counts since the server started; readable from any thread.
struct ServerStats {
  std::uint64_t peers = 0, rooms = 0;
  std::uint64_t messagesIn = 0, messagesOut = 0;
  std::uint64_t malformed = 0, refused = 0, rateLimited = 0, disconnectedForAbuse = 0;
  // Room creations turned away for the creator's address (too many rooms, or too fast),
  // and rooms closed after holding one player alone too long.
  std::uint64_t roomsRefusedForAddress = 0, loneRoomsClosed = 0;
  // Datagrams: on and off the wire, cut at the receive buffer, and connection requests
  // turned away before a handshake (too many from one address, or too many at once).
  std::uint64_t datagramsIn = 0, datagramsOut = 0, cutDatagrams = 0, refusedConnects = 0;
  // Datagrams the server sent its own socket to end a receive round (NetHost::receiveRound).
  std::uint64_t roundMarkers = 0;
  // Messages dropped and datagrams turned away, all told.
  std::uint64_t dropped() const { return malformed + refused + rateLimited + cutDatagrams + refusedConnects; }
};

class RoomServer {
 public:
  // Null and `error` set when the address cannot be bound.
  static std::unique_ptr<RoomServer> create(ServerOptions options, std::string* error);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  std::uint16_t port() const;
  // One round: handle what arrived (waiting up to timeoutMs for it on a real transport), send the answers.
  void poll(int timeoutMs);
  // Polls until `stop` is set, then shuts down and polls a moment more for the goodbyes.
  void run(const std::atomic<bool>& stop);
  // Takes this shard's rooms out of the lobby and says goodbye to every peer; the next
  // polls send the goodbyes. For a server polled by its holder (a stepped clock), the
  // end that run() comes to.
  void shutDown();
  // Server time in seconds since start; the room clock every client follows.
  double clock() const;
  ServerStats stats() const;

 private:
  struct Impl;
  explicit RoomServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace stuntline::net
