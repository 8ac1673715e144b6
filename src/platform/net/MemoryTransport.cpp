// The in-process transport (see MemoryTransport.hpp): a network state shared by its
// endpoints, packets in flight ordered by arrival time, and the endpoints' halves of each
// connection.
//
// Sections, in order:
//   1. Network state   endpoints by number and port, packets in flight, loss
//   2. Endpoint        connect, send, goodbyes, taking in what has arrived
//   3. Network         listen, client, conditions, figures
#include "platform/net/MemoryTransport.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

namespace stuntline::net {

// --- 1. Network state ------------------------------------------------------------------

namespace {

using Clock = TimeSource::Clock;
using PeerId = NetEndpoint::PeerId;

// Forgotten: the answer to a packet for a connection the receiver gave up on.
enum class PacketKind { Connect, Accept, Data, Goodbye, GoodbyeHeard, Forgotten };

// One message on its way. Each end is given by endpoint number and by that endpoint's own peer id,
// so the receiver finds its half directly and can answer the sender. A Connect knows only a port;
// the listeners table gives its receiver on arrival.
struct Packet {
  PacketKind kind = PacketKind::Data;
  std::uint64_t to = 0;      // endpoint number
  PeerId toPeer = 0;         // the receiving endpoint's peer; Connect: none yet
  std::uint64_t from = 0;    // endpoint number
  PeerId fromPeer = 0;       // the sending endpoint's peer
  std::uint16_t toPort = 0;  // Connect: the port asked for
  std::uint32_t fromAddress = 0;
  Delivery delivery = Delivery::Reliable;
  std::uint64_t sequence = 0;  // Sequenced: the sender's count
  std::uint32_t code = 0;
  std::vector<std::uint8_t> bytes;
};

// An IPv4 address in network byte order, as the real transport reports it; loopback for
// an empty or unreadable one.
std::uint32_t addressOf(const std::string& text) {
  unsigned a = 127, b = 0, c = 0, d = 1;
  if (!text.empty() && text != "0.0.0.0") {
    // sscanf may have overwritten some parts before failing, as 10.0.0 fills three of them, so all
    // four are set back to loopback. A host name such as localhost ends there too.
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255)
      a = 127, b = 0, c = 0, d = 1;
  }
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                 static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d)};
  std::uint32_t out = 0;
  std::memcpy(&out, bytes, 4);
  return out;
}

}  // namespace

// What the endpoints of one network share, guarded by one mutex. Endpoints hold it by shared
// pointer, so it lives on after the MemoryNetwork while one of them remains. They do not call each
// other: each puts packets in flight and takes out those meant for it.
struct MemoryNetwork::State {
  explicit State(std::shared_ptr<TimeSource> c, LinkConditions l)
      : clock(std::move(c)), conditions(l), random(l.seed) {}

  mutable std::mutex mutex;
  std::shared_ptr<TimeSource> clock;
  LinkConditions conditions;
  std::mt19937 random;
  MemoryFigures figures;

  // Both start at 1, because a peer id of 0 is connect()'s failure. Peer ids are drawn for the
  // whole network, so the two halves of a connection have different ones.
  std::uint64_t nextEndpoint = 1;
  PeerId nextPeer = 1;
  std::uint16_t nextPort = 20000;
  std::unordered_map<std::uint64_t, std::uint16_t> ports;       // endpoint -> its port
  std::unordered_map<std::uint16_t, std::uint64_t> listeners;   // port -> listening endpoint
  std::unordered_map<std::uint64_t, Clock::time_point> polled;  // endpoint -> when it last took in
  // In flight, by arrival time and then the order they were sent in.
  std::multimap<std::pair<Clock::time_point, std::uint64_t>, Packet> inFlight;
  std::uint64_t sent = 0;

  Clock::duration seconds(double s) const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  }
  // With no loss set nothing is drawn, so the random sequence stays where it is.
  bool lose() {
    if (conditions.loss <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(random) < conditions.loss;
  }
  void put(Clock::time_point at, Packet p) { inFlight.emplace(std::make_pair(at, ++sent), std::move(p)); }
  // Hands out 20000, 20001 and so on, passing over ports in use. It also skips 0 after the counter
  // wraps, since listen() takes 0 to mean a free port.
  std::uint16_t freePort() {
    while (listeners.contains(nextPort) || nextPort == 0) ++nextPort;
    return nextPort++;
  }
};

// --- 2. Endpoint -----------------------------------------------------------------------

namespace {

// One end of up to maxPeers connections, for listeners and clients alike. Outgoing messages wait
// in queued_ until a flush; incoming packets wait in the shared state until receiveRound(). The
// mutex is not recursive: public methods take it, and the private helpers expect it held and must
// not call a public method that locks.
class MemoryEndpoint final : public NetEndpoint {
 public:
  MemoryEndpoint(std::shared_ptr<MemoryNetwork::State> state, std::uint64_t number, std::uint16_t port,
                 std::uint32_t address, std::size_t maxPeers)
      : state_(std::move(state)), number_(number), port_(port), address_(address), maxPeers_(maxPeers) {}

  ~MemoryEndpoint() override {
    std::lock_guard lock(state_->mutex);
    // As the real host does on its way out: every connection ends at once, with a word.
    for (auto& [id, h] : halves_)
      if (h.phase != Phase::Connecting) goodbye(h, static_cast<std::uint32_t>(DisconnectCode::Normal), false);
    // A client's port may equal one that is listened on, so the number decides: only the endpoint
    // that registered the port takes it out.
    if (auto it = state_->listeners.find(port_); it != state_->listeners.end() && it->second == number_)
      state_->listeners.erase(it);
    state_->ports.erase(number_);
    state_->polled.erase(number_);
  }

  // Only the port finds the other side; the address is kept for peerAddress() and does not route.
  // The id is returned before anyone has answered, and send() drops messages until the Accept is
  // taken in. Without one, expire() ends the attempt at the deadline.
  PeerId connect(const std::string& address, std::uint16_t port, std::uint32_t timeoutMs,
                 std::string* error) override {
    std::lock_guard lock(state_->mutex);
    if (address.empty()) {
      if (error) *error = "no address to connect to";
      return 0;
    }
    if (halves_.size() >= maxPeers_) {
      if (error) *error = "no connection slot left";
      return 0;
    }
    const PeerId id = state_->nextPeer++;
    Half& h = halves_[id];
    h.id = id;
    h.phase = Phase::Connecting;
    h.address = addressOf(address);
    h.deadline = state_->clock->now() + std::chrono::milliseconds(timeoutMs);
    Packet p;
    p.kind = PacketKind::Connect;
    p.toPort = port;
    p.from = number_;
    p.fromPeer = id;
    p.fromAddress = address_;
    state_->put(arrival(), std::move(p));
    return id;
  }

  // Only queues a copy; loss and arrival time are settled at the flush, so a later flush means a
  // later arrival. Messages to an unknown or unfinished connection are dropped silently.
  void send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery) override {
    std::lock_guard lock(state_->mutex);
    auto it = halves_.find(peer);
    if (it == halves_.end() || it->second.phase != Phase::Connected) return;
    queued_.push_back({peer, delivery, {bytes.begin(), bytes.end()}});
  }
  void sendToMany(std::span<const PeerId> peers, std::span<const std::uint8_t> bytes,
                  Delivery delivery) override {
    for (PeerId p : peers) send(p, bytes, delivery);
  }

  void disconnect(PeerId peer, DisconnectCode code) override {
    std::lock_guard lock(state_->mutex);
    auto it = halves_.find(peer);
    if (it == halves_.end() || it->second.phase != Phase::Connected) return;
    // Must come before the phase changes, since sendQueued() skips peers that are not Connected.
    // The half then stays and keeps its slot until the other side answers, and that answer raises
    // the Disconnected event.
    sendQueued();
    goodbye(it->second, static_cast<std::uint32_t>(code), true);
    it->second.phase = Phase::Leaving;
  }
  void disconnectNow(PeerId peer, DisconnectCode code) override {
    std::lock_guard lock(state_->mutex);
    auto it = halves_.find(peer);
    if (it == halves_.end()) return;
    // A connecting half knows no remote yet, so there is nobody to tell. This side gets no event,
    // and messages still queued for the peer are skipped at the next flush.
    if (it->second.phase != Phase::Connecting) goodbye(it->second, static_cast<std::uint32_t>(code), false);
    halves_.erase(it);
  }

  int service(int timeoutMs, const Handler& handler) override {
    flush();
    return receiveRound(timeoutMs, handler);
  }

  // Nothing is waited for: time moves only with the network's clock.
  int receiveRound(int, const Handler& handler) override {
    std::vector<Taken> taken;
    {
      std::lock_guard lock(state_->mutex);
      // Shows the other sides that this endpoint is alive, even when nothing has arrived; their
      // expire() reads this time.
      state_->polled[number_] = state_->clock->now();
      // Arrivals go first, so an Accept due by now saves an attempt whose deadline has also
      // passed, and a goodbye is reported with its code and not as a timeout.
      takeArrived(taken);
      expire(taken);
    }
    // The lock is released by now, so the handler may call send() or disconnect() on this
    // endpoint. The events were gathered beforehand: after a disconnectNow() in the handler, those
    // already taken for that peer still follow.
    for (const Taken& t : taken) {
      Event e;
      e.kind = t.kind;
      e.peer = t.peer;
      e.data = t.bytes;
      e.delivery = t.delivery;
      e.code = t.code;
      e.timedOut = t.timedOut;
      handler(e);
    }
    return static_cast<int>(taken.size());
  }

  void flush() override {
    std::lock_guard lock(state_->mutex);
    sendQueued();
  }

  std::uint16_t port() const override { return port_; }
  std::size_t connectedPeers() const override {
    std::lock_guard lock(state_->mutex);
    return static_cast<std::size_t>(std::count_if(halves_.begin(), halves_.end(), [](const auto& h) {
      return h.second.phase == Phase::Connected || h.second.phase == Phase::Leaving;
    }));
  }
  std::uint64_t bytesSent() const override {
    std::lock_guard lock(state_->mutex);
    return bytesSent_;
  }
  std::uint64_t bytesReceived() const override {
    std::lock_guard lock(state_->mutex);
    return bytesReceived_;
  }
  DatagramFigures datagrams() const override {
    std::lock_guard lock(state_->mutex);
    return figures_;
  }
  std::uint32_t roundTripMs(PeerId) const override {
    std::lock_guard lock(state_->mutex);
    // There and back in milliseconds: a delay of 0.05 s gives 100. Resends are left out, and the
    // peer makes no difference.
    return static_cast<std::uint32_t>(2000 * state_->conditions.delaySeconds);
  }
  std::uint32_t peerAddress(PeerId peer) const override {
    std::lock_guard lock(state_->mutex);
    auto it = halves_.find(peer);
    return it == halves_.end() ? 0 : it->second.address;
  }
  std::uint32_t resends(PeerId peer) const override {
    std::lock_guard lock(state_->mutex);
    auto it = halves_.find(peer);
    return it == halves_.end() ? 0 : it->second.resends;
  }

 private:
  // The connecting side goes from Connecting to Connected on the Accept; the accepting side starts
  // as Connected. Leaving means disconnect() was called and the answer is awaited; data arriving
  // meanwhile is dropped.
  enum class Phase { Connecting, Connected, Leaving };
  // This endpoint's side of one connection.
  struct Half {
    PeerId id = 0;
    Phase phase = Phase::Connecting;
    std::uint64_t remote = 0;  // the other endpoint
    PeerId remotePeer = 0;     // its peer for this connection
    std::uint32_t address = 0;
    Clock::time_point deadline;         // Connecting: given up on then
    Clock::time_point lastReliable;     // the arrival of the latest reliable packet sent
    std::uint64_t sequenced = 0;        // Sequenced packets sent
    std::uint64_t newestSequenced = 0;  // the newest Sequenced packet taken in
    std::uint32_t resends = 0;
  };
  struct Queued {
    PeerId peer;
    Delivery delivery;
    std::vector<std::uint8_t> bytes;
  };
  struct Taken {
    Event::Kind kind;
    PeerId peer;
    std::vector<std::uint8_t> bytes;
    Delivery delivery = Delivery::Reliable;
    std::uint32_t code = 0;
    bool timedOut = false;
  };

  Clock::time_point arrival() const {
    return state_->clock->now() + state_->seconds(state_->conditions.delaySeconds);
  }

  // Puts what was queued on the way: one datagram per peer that has something.
  void sendQueued() {
    std::vector<PeerId> peersSent;
    for (auto& q : queued_) {
      auto it = halves_.find(q.peer);
      if (it == halves_.end() || it->second.phase != Phase::Connected) continue;
      Half& h = it->second;
      // One flush counts one datagram per peer: three messages to two peers add 2. The peer is
      // noted before the loss draw, so lost messages count as sent.
      if (std::find(peersSent.begin(), peersSent.end(), q.peer) == peersSent.end())
        peersSent.push_back(q.peer);
      bytesSent_ += q.bytes.size();
      Clock::time_point at = arrival();
      if (q.delivery == Delivery::Reliable) {
        // A loss delays a reliable packet but does not drop it: at a delay of 0.05 s and a resend
        // time of 0.2 s, two losses make it arrive after 0.45 s.
        while (state_->lose()) {
          at += state_->seconds(state_->conditions.resendSeconds);
          ++h.resends;
          ++state_->figures.resent;
        }
        // Keeps reliable packets in order: one sent after a delayed packet is held back to the
        // same instant, where the send count in the key puts it second.
        at = std::max(at, h.lastReliable);
        h.lastReliable = at;
      } else if (state_->lose()) {
        ++state_->figures.lost;
        continue;
      }
      Packet p;
      p.kind = PacketKind::Data;
      p.to = h.remote;
      p.toPeer = h.remotePeer;
      p.from = number_;
      p.fromPeer = h.id;
      p.delivery = q.delivery;
      p.sequence = q.delivery == Delivery::Sequenced ? ++h.sequenced : 0;
      p.bytes = std::move(q.bytes);
      state_->put(at, std::move(p));
    }
    queued_.clear();
    figures_.sent += peersSent.size();
  }

  // The other side hears the connection end; `answered`: it tells this side it heard.
  void goodbye(Half& h, std::uint32_t code, bool answered) {
    Packet p;
    // The unanswered form goes out as GoodbyeHeard, the kind that ends the receiver's half without
    // a reply. disconnectNow() and the destructor use it because their half is gone by the time a
    // reply could come.
    p.kind = answered ? PacketKind::Goodbye : PacketKind::GoodbyeHeard;
    p.to = h.remote;
    p.toPeer = h.remotePeer;
    p.from = number_;
    p.fromPeer = h.id;
    p.code = code;
    // After the reliable packets sent before it.
    state_->put(std::max(arrival(), h.lastReliable), std::move(p));
  }

  void takeArrived(std::vector<Taken>& taken) {
    const Clock::time_point now = state_->clock->now();
    auto& flight = state_->inFlight;
    // Inserting into a multimap leaves iterators valid, so take() can put replies in flight during
    // this walk. With no delay a reply is due at once, so the walk still meets it and leaves it
    // for its receiver.
    for (auto it = flight.begin(); it != flight.end() && it->first.first <= now;) {
      Packet& p = it->second;
      const bool mine = p.kind == PacketKind::Connect ? state_->listeners.contains(p.toPort) &&
                                                            state_->listeners.at(p.toPort) == number_
                                                      : p.to == number_;
      if (!mine) {
        // A packet for an endpoint that is gone, or a port nobody listens on, is lost.
        const bool addressed = p.kind == PacketKind::Connect ? state_->listeners.contains(p.toPort)
                                                             : state_->ports.contains(p.to);
        // A packet for another live endpoint stays for it; one without a receiver is erased, as
        // nobody would ever take it out. A Connect dropped here ends at its sender's deadline.
        it = addressed ? std::next(it) : flight.erase(it);
        continue;
      }
      take(p, taken);
      ++state_->figures.delivered;
      it = flight.erase(it);
    }
  }

  // Turns an arrived packet into a change of a half and, where the caller must know, an event. The
  // packet is erased right after, so its bytes may be moved out.
  void take(Packet& p, std::vector<Taken>& taken) {
    ++figures_.received;
    switch (p.kind) {
      case PacketKind::Connect: {
        if (halves_.size() >= maxPeers_) return;  // no slot: the other side times out
        const PeerId id = state_->nextPeer++;
        Half& h = halves_[id];
        h.id = id;
        h.phase = Phase::Connected;
        h.remote = p.from;
        h.remotePeer = p.fromPeer;
        h.address = p.fromAddress;
        Packet a;
        a.kind = PacketKind::Accept;
        a.to = p.from;
        a.toPeer = p.fromPeer;
        a.from = number_;
        a.fromPeer = id;
        state_->put(arrival(), std::move(a));
        taken.push_back({Event::Kind::Connected, id, {}});
        return;
      }
      case PacketKind::Accept: {
        auto it = halves_.find(p.toPeer);
        if (it == halves_.end() || it->second.phase != Phase::Connecting) return;
        it->second.phase = Phase::Connected;
        it->second.remote = p.from;
        it->second.remotePeer = p.fromPeer;
        taken.push_back({Event::Kind::Connected, p.toPeer, {}});
        return;
      }
      case PacketKind::Data: {
        auto it = halves_.find(p.toPeer);
        // expire() ended this connection while the other side was silent, so that side may still
        // believe in it. The notice makes it drop its half and report the Forgotten code.
        if (it == halves_.end() && forgotten_.contains({p.from, p.fromPeer})) {
          Packet notice;
          notice.kind = PacketKind::Forgotten;
          notice.to = p.from;
          notice.toPeer = p.fromPeer;
          notice.from = number_;
          notice.code = static_cast<std::uint32_t>(DisconnectCode::Forgotten);
          state_->put(arrival(), std::move(notice));
          return;
        }
        if (it == halves_.end() || it->second.phase != Phase::Connected) return;
        if (p.delivery == Delivery::Sequenced) {
          // Drops what is older than the newest taken: if the delay falls from 0.2 s to 0.05 s
          // between two packets sent together, number 2 arrives first and number 1 is discarded
          // here.
          if (p.sequence <= it->second.newestSequenced) return;
          it->second.newestSequenced = p.sequence;
        }
        bytesReceived_ += p.bytes.size();
        taken.push_back({Event::Kind::Received, p.toPeer, std::move(p.bytes), p.delivery});
        return;
      }
      case PacketKind::Forgotten: {
        auto it = halves_.find(p.toPeer);
        if (it == halves_.end()) return;
        taken.push_back({Event::Kind::Disconnected, p.toPeer, {}, Delivery::Reliable, p.code, false});
        halves_.erase(it);
        return;
      }
      case PacketKind::Goodbye:
      case PacketKind::GoodbyeHeard: {
        auto it = halves_.find(p.toPeer);
        if (it == halves_.end()) return;
        if (p.kind == PacketKind::Goodbye && it->second.phase == Phase::Leaving) {
          // Both said goodbye at once: this side's own ends it.
        } else if (p.kind == PacketKind::Goodbye) {
          Packet heard;
          heard.kind = PacketKind::GoodbyeHeard;
          heard.to = p.from;
          heard.toPeer = p.fromPeer;
          heard.from = number_;
          heard.fromPeer = it->first;
          // Sent back unchanged, so the side that called disconnect() finds its own code in its
          // Disconnected event.
          heard.code = p.code;
          state_->put(arrival(), std::move(heard));
        }
        taken.push_back({Event::Kind::Disconnected, p.toPeer, {}, Delivery::Reliable, p.code, false});
        halves_.erase(it);
        return;
      }
    }
  }

  // Connections that found nobody in time, and those whose other side has taken nothing
  // in for the peer timeout, end as timed out; the latter are remembered as forgotten.
  void expire(std::vector<Taken>& taken) {
    const Clock::time_point now = state_->clock->now();
    // Silence is judged by when the other endpoint last ran a round, not by packets. With a
    // timeout of 5 s, a clock stepped 10 s between rounds ends the connection for whichever side
    // runs first. A remote that has not run a round yet, or is destroyed, has no entry and does
    // not time out here.
    const Clock::time_point silentSince = now - state_->seconds(state_->conditions.peerTimeoutSeconds);
    for (auto it = halves_.begin(); it != halves_.end();) {
      const Half& h = it->second;
      bool gone = h.phase == Phase::Connecting && now >= h.deadline;
      if (h.phase != Phase::Connecting) {
        auto polled = state_->polled.find(h.remote);
        if (polled != state_->polled.end() && polled->second < silentSince) {
          gone = true;
          // Keyed by the other side's endpoint and peer, the pair its data packets carry as
          // sender, because this side's half is erased below.
          forgotten_.insert({h.remote, h.remotePeer});
        }
      }
      if (gone) {
        taken.push_back({Event::Kind::Disconnected, it->first, {}, Delivery::Reliable, 0, true});
        it = halves_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::shared_ptr<MemoryNetwork::State> state_;
  std::uint64_t number_;
  std::uint16_t port_;
  std::uint32_t address_;
  std::size_t maxPeers_;
  std::map<PeerId, Half> halves_;
  std::set<std::pair<std::uint64_t, PeerId>> forgotten_;  // the other sides given up on
  std::vector<Queued> queued_;
  std::uint64_t bytesSent_ = 0, bytesReceived_ = 0;
  DatagramFigures figures_;
};

}  // namespace

// --- 3. Network ------------------------------------------------------------------------

MemoryNetwork::MemoryNetwork(std::shared_ptr<TimeSource> clock, LinkConditions conditions)
    : state_(std::make_shared<State>(std::move(clock), conditions)) {}

MemoryNetwork::~MemoryNetwork() = default;

// Port 0 takes the next free port; a named one fails only while another endpoint listens on it.
// The address plays no part in that, so two listeners on different addresses cannot share a port.
// The limits are ignored.
std::unique_ptr<NetEndpoint> MemoryNetwork::listen(const std::string& address, std::uint16_t port,
                                                   std::size_t maxPeers, std::string* error, ListenLimits) {
  std::lock_guard lock(state_->mutex);
  if (port != 0 && state_->listeners.contains(port)) {
    if (error) *error = "cannot listen on " + address + ":" + std::to_string(port) + " (in use?)";
    return nullptr;
  }
  const std::uint16_t bound = port != 0 ? port : state_->freePort();
  const std::uint64_t number = state_->nextEndpoint++;
  state_->listeners[bound] = number;
  state_->ports[number] = bound;
  return std::make_unique<MemoryEndpoint>(state_, number, bound, addressOf(address), maxPeers);
}

std::unique_ptr<NetEndpoint> MemoryNetwork::client(std::size_t maxConnections, std::string*,
                                                   const std::string& address) {
  std::lock_guard lock(state_->mutex);
  // Endpoint 1 gets port 40001, and the ports repeat after 20000 endpoints. Entered in ports but
  // not in listeners, a client can be sent Data but no Connect.
  const std::uint64_t number = state_->nextEndpoint++;
  // A client's port is its own; it takes none from the listeners' ports.
  const std::uint16_t port = static_cast<std::uint16_t>(40000 + number % 20000);
  state_->ports[number] = port;
  return std::make_unique<MemoryEndpoint>(state_, number, port, addressOf(address), maxConnections);
}

void MemoryNetwork::setConditions(const LinkConditions& conditions) {
  std::lock_guard lock(state_->mutex);
  // The generator restarts only on a new seed, so changing the loss midway continues the same
  // random sequence. Packets already in flight keep their arrival times.
  const bool reseed = conditions.seed != state_->conditions.seed;
  state_->conditions = conditions;
  if (reseed) state_->random.seed(conditions.seed);
}

MemoryFigures MemoryNetwork::figures() const {
  std::lock_guard lock(state_->mutex);
  return state_->figures;
}

// Turns false once the listening endpoint is destroyed.
bool MemoryNetwork::listening(std::uint16_t port) const {
  std::lock_guard lock(state_->mutex);
  return state_->listeners.contains(port);
}

}  // namespace stuntline::net
