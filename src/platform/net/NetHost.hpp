// One ENet host: the real transport's endpoint (see Transport.hpp), a bound server
// endpoint or a client endpoint with one or more outgoing connections. It is the only
// place that speaks to ENet; the three deliveries travel on channels 0 (Reliable),
// 1 (Sequenced) and 2 (Unreliable). A host is used from one thread at a time.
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

#include "platform/net/Transport.hpp"

namespace stuntline::net {

class NetHost final : public NetEndpoint {
 public:
  ~NetHost() override;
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
  PeerId connect(const std::string& address, std::uint16_t port, std::uint32_t timeoutMs,
                 std::string* error) override;
  void send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery) override;
  void sendToMany(std::span<const PeerId> peers, std::span<const std::uint8_t> bytes,
                  Delivery delivery) override;
  void disconnect(PeerId peer, DisconnectCode code) override;
  void disconnectNow(PeerId peer, DisconnectCode code) override;

  int service(int timeoutMs, const Handler& handler) override;
  // Waits up to timeoutMs for a datagram, then takes in every datagram waiting on the
  // socket (a datagram cut at the receive buffer is counted and skipped) and hands every
  // event to `handler`. Sends nothing of its own but ENet's resends and pings; flush()
  // sends what the handler queued together with the acknowledgements. A round that takes
  // in something to acknowledge ends at a marker datagram the host sends itself; one of
  // unreliable datagrams alone needs none. Returns the number of events.
  int receiveRound(int timeoutMs, const Handler& handler) override;
  void flush() override;
  // Waits up to timeoutMs until one of the hosts has a datagram waiting; ready[i] tells
  // whether hosts[i] has.
  static void waitForAny(std::span<NetHost* const> hosts, int timeoutMs, std::vector<bool>& ready);

  std::uint16_t port() const override;
  std::size_t connectedPeers() const override;
  // Bytes ENet put on and took off the wire, headers included, since the host opened.
  std::uint64_t bytesSent() const override;
  std::uint64_t bytesReceived() const override;
  DatagramFigures datagrams() const override;
  // Round-trip time ENet measures for the peer, in milliseconds.
  std::uint32_t roundTripMs(PeerId peer) const override;
  // The peer's IPv4 address as ENet holds it (network byte order); 0 for no such peer.
  std::uint32_t peerAddress(PeerId peer) const override;
  // Reliable messages ENet has sent to the peer again because no acknowledgement came in
  // time, over its last ten seconds or so (ENet starts the count afresh at that period).
  std::uint32_t resends(PeerId peer) const override;

 private:
  struct Impl;
  explicit NetHost(std::unique_ptr<Impl> impl);
  int dispatch(void* enetEvent, const Handler& handler);
  // Ends the connections whose other side said it forgot them; the events they make.
  int endForgotten(const Handler& handler);
  std::unique_ptr<Impl> impl_;
};

}  // namespace stuntline::net
