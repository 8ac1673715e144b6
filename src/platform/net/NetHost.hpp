// One ENet host: a bound server endpoint or a client endpoint with one or more outgoing
// connections. It is the only place that speaks to ENet; everything above it sends and
// receives whole messages on three deliveries:
//   Reliable    channel 0, reliable and ordered (room actions, remote calls, creation)
//   Sequenced   channel 1, unreliable, newer replaces older (state streams)
//   Unreliable  channel 2, unreliable (clock requests and replies)
// A host is used from one thread at a time.
//
// A server drives its host in rounds: receiveRound() takes in everything that is waiting
// on the socket and hands it over without sending a byte, the server queues its answers,
// and flush() sends them, so the acknowledgements of a round travel in the same datagram
// as the relays queued after them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace stuntline::net {

enum class Delivery : std::uint8_t { Reliable = 0, Sequenced = 1, Unreliable = 2 };

// Why a connection ended, as carried by ENet's disconnect data.
enum class DisconnectCode : std::uint32_t {
  // 0 travels when a peer times out or is dropped without a word.
  Normal = 1,
  Malformed = 2,  // the server gave up on a peer that kept sending broken messages
  WrongVersion = 3,
  ShuttingDown = 4,
  Full = 5,
  // Not sent by ENet: a listening host that gave up on a silent peer answers what that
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

class NetHost {
 public:
  using PeerId = std::uint64_t;  // never reused within one host; 0 is "none"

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

  ~NetHost();
  NetHost(const NetHost&) = delete;
  NetHost& operator=(const NetHost&) = delete;

  // A server endpoint bound to address:port ("0.0.0.0" for every interface; port 0 picks
  // a free one). Null and `error` set when the address cannot be bound.
  static std::unique_ptr<NetHost> listen(const std::string& address, std::uint16_t port, std::size_t maxPeers,
                                         std::string* error, ListenLimits limits = {});
  // A client endpoint for up to maxConnections outgoing connections, bound to `address`
  // (any port) when one is given.
  static std::unique_ptr<NetHost> client(std::size_t maxConnections, std::string* error,
                                         const std::string& address = {});

  // Starts connecting; Connected or Disconnected (timedOut) follows from service().
  // Returns 0 and sets `error` when the address does not resolve.
  PeerId connect(const std::string& address, std::uint16_t port, std::uint32_t timeoutMs, std::string* error);
  void send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery);
  // One packet to several peers (a relay to a room).
  void sendToMany(std::span<const PeerId> peers, std::span<const std::uint8_t> bytes, Delivery delivery);
  // Graceful: queued messages go first, then Disconnected arrives.
  void disconnect(PeerId peer, DisconnectCode code);
  // At once, without waiting for the other side; no event follows.
  void disconnectNow(PeerId peer, DisconnectCode code);

  // Sends what is queued, waits up to timeoutMs for something to arrive, then hands every
  // event received so far to `handler`. Returns the number of events.
  int service(int timeoutMs, const Handler& handler);
  // Waits up to timeoutMs for a datagram, then takes in every datagram waiting on the
  // socket (a datagram cut at the receive buffer is counted and skipped) and hands every
  // event to `handler`. Sends nothing of its own but ENet's resends and pings; flush()
  // sends what the handler queued together with the acknowledgements. A round that takes
  // in something to acknowledge ends at a marker datagram the host sends itself; one of
  // unreliable datagrams alone needs none. Returns the number of events.
  int receiveRound(int timeoutMs, const Handler& handler);
  void flush();
  // Waits up to timeoutMs until one of the hosts has a datagram waiting; ready[i] tells
  // whether hosts[i] has.
  static void waitForAny(std::span<NetHost* const> hosts, int timeoutMs, std::vector<bool>& ready);

  std::uint16_t port() const;
  std::size_t connectedPeers() const;
  // Bytes ENet put on and took off the wire, headers included, since the host opened.
  std::uint64_t bytesSent() const;
  std::uint64_t bytesReceived() const;
  DatagramFigures datagrams() const;
  // Round-trip time ENet measures for the peer, in milliseconds.
  std::uint32_t roundTripMs(PeerId peer) const;
  // The peer's IPv4 address as ENet holds it (network byte order); 0 for no such peer.
  std::uint32_t peerAddress(PeerId peer) const;
  // Reliable messages ENet has sent to the peer again because no acknowledgement came in
  // time, over its last ten seconds or so (ENet starts the count afresh at that period).
  std::uint32_t resends(PeerId peer) const;

 private:
  struct Impl;
  explicit NetHost(std::unique_ptr<Impl> impl);
  int dispatch(void* enetEvent, const Handler& handler);
  // Ends the connections whose other side said it forgot them; the events they make.
  int endForgotten(const Handler& handler);
  std::unique_ptr<Impl> impl_;
};

}  // namespace stuntline::net
