// What the room server and the room service send and receive through: an endpoint (a
// bound server endpoint, or a client endpoint with outgoing connections) that carries
// whole messages on three deliveries, and a transport that opens endpoints.
//   Reliable    reliable and ordered (room actions, remote calls, creation)
//   Sequenced   unreliable, newer replaces older (state streams)
//   Unreliable  unreliable (clock requests and replies)
// The real transport is UDP (NetHost); tests hand in one that passes packets between
// endpoints of one process (MemoryTransport.hpp). An endpoint is used from one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace stuntline::net {

enum class Delivery : std::uint8_t { Reliable = 0, Sequenced = 1, Unreliable = 2 };

// Why a connection ended, as carried by the transport's disconnect data.
enum class DisconnectCode : std::uint32_t {
  // 0 travels when a peer times out or is dropped without a word.
  Normal = 1,
  Malformed = 2,  // the server gave up on a peer that kept sending broken messages
  WrongVersion = 3,
  ShuttingDown = 4,
  Full = 5,
  // Not sent by the transport: a listening host that gave up on a silent peer answers what that
  // address sends later with a notice, and the other side ends its connection with this.
  Forgotten = 6,
};

// What a listening host admits before a connection is made: every CONNECT datagram is
// checked against these before ENet gives it a connection slot.
struct ListenLimits {
  std::size_t maxPeersPerAddress = 64;  // slots one IP address may hold, handshakes included
  std::size_t maxHalfOpen = 256;        // handshakes under way at once, over all addresses
  std::uint32_t handshakeTimeoutMs = 2000;
};

// Datagram counts since the host opened (the host's own round markers left out, and
// counted apart).
struct DatagramFigures {
  std::uint64_t sent = 0, received = 0;
  std::uint64_t markers = 0;          // round markers sent to its own socket (see receiveRound)
  std::uint64_t cut = 0;              // longer than the receive buffer, or a receive error
  std::uint64_t refusedConnects = 0;  // CONNECT datagrams over the limits above
};

class NetEndpoint {
 public:
  using PeerId = std::uint64_t;  // never reused within one endpoint; 0 is "none"

  struct Event {
    enum class Kind { Connected, Disconnected, Received };
    Kind kind = Kind::Received;
    PeerId peer = 0;
    std::span<const std::uint8_t> data;  // Received only; valid during the callback
    Delivery delivery = Delivery::Reliable;
    std::uint32_t code = 0;  // Disconnected: the code the other side gave
    bool timedOut = false;   // Disconnected without a word from the other side
  };
  using Handler = std::function<void(const Event&)>;

  virtual ~NetEndpoint() = default;

  // Starts connecting; Connected or Disconnected (timedOut) follows from a receive.
  // Returns 0 and sets `error` when the address does not resolve.
  virtual PeerId connect(const std::string& address, std::uint16_t port, std::uint32_t timeoutMs,
                         std::string* error) = 0;
  virtual void send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery) = 0;
  // One packet to several peers (a relay to a room).
  virtual void sendToMany(std::span<const PeerId> peers, std::span<const std::uint8_t> bytes,
                          Delivery delivery) = 0;
  // Graceful: queued messages go first, then Disconnected arrives.
  virtual void disconnect(PeerId peer, DisconnectCode code) = 0;
  // At once, without waiting for the other side; no event follows.
  virtual void disconnectNow(PeerId peer, DisconnectCode code) = 0;

  // Sends what is queued, waits up to timeoutMs for something to arrive, then hands every
  // event received so far to `handler`. Returns the number of events.
  virtual int service(int timeoutMs, const Handler& handler) = 0;
  // Waits up to timeoutMs for something to arrive, then hands every event that has to
  // `handler`, sending nothing the handler queues: flush() sends that. Returns the
  // number of events.
  virtual int receiveRound(int timeoutMs, const Handler& handler) = 0;
  virtual void flush() = 0;

  virtual std::uint16_t port() const = 0;
  virtual std::size_t connectedPeers() const = 0;
  // Bytes put on and taken off the wire, the transport's headers included, since the
  // endpoint opened.
  virtual std::uint64_t bytesSent() const = 0;
  virtual std::uint64_t bytesReceived() const = 0;
  virtual DatagramFigures datagrams() const = 0;
  // Round-trip time measured for the peer, in milliseconds.
  virtual std::uint32_t roundTripMs(PeerId peer) const = 0;
  // The peer's IPv4 address (network byte order); 0 for no such peer.
  virtual std::uint32_t peerAddress(PeerId peer) const = 0;
  // Reliable messages sent to the peer again because no acknowledgement came in time.
  virtual std::uint32_t resends(PeerId peer) const = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // A server endpoint bound to address:port ("0.0.0.0" for every interface; port 0 picks
  // a free one). Null and `error` set when the address cannot be bound.
  virtual std::unique_ptr<NetEndpoint> listen(const std::string& address, std::uint16_t port,
                                              std::size_t maxPeers, std::string* error,
                                              ListenLimits limits = {}) = 0;
  // A client endpoint for up to maxConnections outgoing connections, bound to `address`
  // (any port) when one is given.
  virtual std::unique_ptr<NetEndpoint> client(std::size_t maxConnections, std::string* error,
                                              const std::string& address = {}) = 0;
};

// UDP through NetHost, shared by every user that is given no transport.
std::shared_ptr<Transport> udpTransport();

}  // namespace stuntline::net
