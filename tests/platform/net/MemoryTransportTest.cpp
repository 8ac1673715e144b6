// The in-process transport keeps what the room service relies on from the real one:
// reliable messages in order even when some are lost, sequenced ones never behind a newer
// one, a goodbye after what was sent before it, a connection to nobody ending as timed
// out, and a port taken only once. All in simulated time on a stepped clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/net/MemoryTransport.hpp"

namespace stuntline::net {
namespace {

// A server endpoint and a client connected to it, stepped together.
struct Pair {
  // Listening on port 0 leaves the choice of port to the network, so the client asks the server
  // for it before connecting. The closing run() gives the handshake its time; a test that reads
  // serverPeer() needs it finished by then.
  explicit Pair(LinkConditions c = {}) : network(clock, c) {
    server = network.listen("127.0.0.1", 0, 8, &error);
    client = network.client(1, &error);
    peer = client->connect("127.0.0.1", server->port(), 1000, &error);
    run(0.05);
  }
  // Steps both endpoints for `seconds`, keeping every event.
  void run(double seconds) {
    // The end is included, so even run(0) makes one round, and run(0.001) makes two, at t = 0 and
    // t = 0.001, moving the clock 2 ms.
    for (double t = 0; t <= seconds; t += 0.001) {
      server->receiveRound(0, [&](const NetEndpoint::Event& e) { keep(serverEvents, e); });
      server->flush();
      client->receiveRound(0, [&](const NetEndpoint::Event& e) { keep(clientEvents, e); });
      client->flush();
      // The clock moves only after both sides have taken in and flushed, so a round happens at one
      // instant and whatever takes time arrives in a later one.
      clock->advanceSeconds(0.001);
    }
  }
  // An event as a test can read it after the callback has returned: the payload is copied into a
  // vector of its own.
  struct Kept {
    NetEndpoint::Event::Kind kind;
    NetEndpoint::PeerId peer;
    std::vector<std::uint8_t> data;
    std::uint32_t code;
    bool timedOut;
  };
  static void keep(std::vector<Kept>& to, const NetEndpoint::Event& e) {
    to.push_back({e.kind, e.peer, {e.data.begin(), e.data.end()}, e.code, e.timedOut});
  }
  // The first byte of each payload, in order of arrival. A test's messages therefore need at least
  // one byte, as at(0) throws on an empty one, and carry numbers below 256.
  std::vector<int> received(const std::vector<Kept>& events) const {
    std::vector<int> out;
    for (const auto& e : events)
      if (e.kind == NetEndpoint::Event::Kind::Received) out.push_back(e.data.at(0));
    return out;
  }
  // The server's own id for the client, taken from the first Connected event kept. It is 0 while
  // there is none, and stays the same after a disconnect because the event remains in the list.
  NetEndpoint::PeerId serverPeer() const {
    for (const auto& e : serverEvents)
      if (e.kind == NetEndpoint::Event::Kind::Connected) return e.peer;
    return 0;
  }

  // Declared before the network, which is constructed from it: members are initialised in this
  // order.
  std::shared_ptr<SteppedTime> clock = std::make_shared<SteppedTime>();
  MemoryNetwork network;
  std::string error;
  std::unique_ptr<NetEndpoint> server, client;
  NetEndpoint::PeerId peer = 0;
  std::vector<Kept> serverEvents, clientEvents;
};

TEST(MemoryTransport, ConnectsBothSidesAndCarriesTheClientsAddress) {
  Pair p;
  ASSERT_EQ(p.clientEvents.size(), 1u);
  EXPECT_EQ(p.clientEvents[0].kind, NetEndpoint::Event::Kind::Connected);
  ASSERT_NE(p.serverPeer(), 0u);
  EXPECT_EQ(p.server->connectedPeers(), 1u);
  // As the real transport reports it: IPv4 in network byte order, loopback by default.
  auto bytesOf = [](std::uint32_t a) {
    std::array<std::uint8_t, 4> b{};
    // Copying the integer's bytes as they lie in memory compares network byte order without regard
    // to the machine's own.
    std::memcpy(b.data(), &a, 4);
    return b;
  };
  EXPECT_EQ(bytesOf(p.server->peerAddress(p.serverPeer())), (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
  auto from = p.network.client(1, &p.error, "10.0.0.5");
  from->connect("127.0.0.1", p.server->port(), 1000, &p.error);
  // This second client is not part of the Pair, so run() would not step it: its flush, the clock
  // and the server's round are driven by hand.
  from->flush();
  p.clock->advanceSeconds(0.01);
  std::uint32_t seen = 0;
  p.server->receiveRound(0, [&](const NetEndpoint::Event& e) { seen = p.server->peerAddress(e.peer); });
  EXPECT_EQ(bytesOf(seen), (std::array<std::uint8_t, 4>{10, 0, 0, 5}));
}

TEST(MemoryTransport, EachDeliveryKeepsItsPromiseUnderLoss) {
  struct Case {
    Delivery delivery;
    double loss;
  };
  for (const Case c : {Case{Delivery::Reliable, 0}, Case{Delivery::Reliable, 0.4},
                       Case{Delivery::Sequenced, 0.4}, Case{Delivery::Unreliable, 0.4}}) {
    Pair p(LinkConditions{0.002, c.loss, 0.05, 7});
    for (int k = 0; k < 100; ++k) {
      const std::uint8_t b = static_cast<std::uint8_t>(k);
      p.client->send(p.peer, std::span(&b, 1), c.delivery);
      p.client->flush();
      // Two rounds a message, so the hundred sends are spread over about 200 ms of simulated time.
      p.run(0.001);
    }
    // Time for the last messages to arrive and for lost reliable ones to be sent again.
    p.run(2);
    const std::vector<int> got = p.received(p.serverEvents);
    const auto name = std::to_string(static_cast<int>(c.delivery)) + " at loss " + std::to_string(c.loss);
    if (c.delivery == Delivery::Reliable) {
      std::vector<int> all(100);
      for (int k = 0; k < 100; ++k) all[k] = k;
      EXPECT_EQ(got, all) << name;  // every one, in order
      EXPECT_EQ(p.client->resends(p.peer) > 0, c.loss > 0) << name;
    } else {
      EXPECT_LT(got.size(), 100u) << name;
      // At a loss of 0.4 about 60 of the 100 should arrive; 30 is a wide margin below that.
      EXPECT_GT(got.size(), 30u) << name;
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << name;
      // Received and lost must add up to 100: with 58 received the figure has to be 42. This also
      // catches a duplicate, which is_sorted would let through.
      EXPECT_EQ(p.network.figures().lost, 100u - got.size()) << name;
    }
  }
}

TEST(MemoryTransport, AGoodbyeComesAfterWhatWasSentBeforeItWithItsCode) {
  Pair p(LinkConditions{0.002, 0.5, 0.05, 3});
  // The span points at the loop variable, which changes before run() flushes, so receiving 0 to 9
  // also requires send() to take the byte at once.
  for (std::uint8_t k = 0; k < 10; ++k) p.server->send(p.serverPeer(), std::span(&k, 1), Delivery::Reliable);
  p.server->disconnect(p.serverPeer(), DisconnectCode::Malformed);
  p.run(3);
  ASSERT_FALSE(p.clientEvents.empty());
  // Being the very last event kept, the goodbye had none of the ten messages behind it, though
  // lost ones had to be resent.
  const auto& last = p.clientEvents.back();
  EXPECT_EQ(last.kind, NetEndpoint::Event::Kind::Disconnected);
  EXPECT_EQ(last.code, static_cast<std::uint32_t>(DisconnectCode::Malformed));
  EXPECT_FALSE(last.timedOut);
  EXPECT_EQ(p.received(p.clientEvents), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The side that said goodbye hears that it was heard.
  EXPECT_EQ(p.serverEvents.back().kind, NetEndpoint::Event::Kind::Disconnected);
  EXPECT_EQ(p.server->connectedPeers(), 0u);
}

TEST(MemoryTransport, AnEndpointThatGoesTellsItsPeersAndFreesItsPort) {
  Pair p;
  const std::uint16_t port = p.server->port();
  std::string error;
  EXPECT_EQ(p.network.listen("127.0.0.1", port, 8, &error), nullptr);
  EXPECT_NE(error.find("in use"), std::string::npos);
  // From here run() can't be used, since it steps the server too; the client is polled by hand.
  p.server.reset();
  // Drops the Connected event, so the counts below are of what the server's going caused.
  p.clientEvents.clear();
  p.client->receiveRound(0, [&](const NetEndpoint::Event& e) { Pair::keep(p.clientEvents, e); });
  EXPECT_TRUE(p.clientEvents.empty()) << "nothing arrives before its time";
  p.clock->advanceSeconds(0.01);
  p.client->receiveRound(0, [&](const NetEndpoint::Event& e) { Pair::keep(p.clientEvents, e); });
  ASSERT_EQ(p.clientEvents.size(), 1u);
  EXPECT_EQ(p.clientEvents[0].code, static_cast<std::uint32_t>(DisconnectCode::Normal));
  EXPECT_FALSE(p.network.listening(port));
  EXPECT_NE(p.network.listen("127.0.0.1", port, 8, &error), nullptr);
}

TEST(MemoryTransport, ASilentPeerIsGivenUpOnAndWhatItSaysLaterIsAnsweredAsForgotten) {
  Pair p;
  // Only the server takes in; the client stands still, as a stopped process.
  auto serverOnly = [&](double seconds) {
    for (double t = 0; t <= seconds; t += 0.01) {
      p.server->receiveRound(0, [&](const NetEndpoint::Event& e) { Pair::keep(p.serverEvents, e); });
      p.clock->advanceSeconds(0.01);
    }
  };
  // The two calls bracket the timeout: the peer must still be there after about 9.5 s of silence
  // and be gone after about 10.5 s.
  serverOnly(9.5);
  EXPECT_EQ(p.server->connectedPeers(), 1u) << "given up on before the peer timeout";
  serverOnly(1);
  ASSERT_EQ(p.server->connectedPeers(), 0u);
  EXPECT_EQ(p.serverEvents.back().kind, NetEndpoint::Event::Kind::Disconnected);
  EXPECT_TRUE(p.serverEvents.back().timedOut);
  // The client goes on and speaks: its connection ends as forgotten.
  const std::uint8_t b = 1;
  p.client->send(p.peer, std::span(&b, 1), Delivery::Unreliable);
  // Only the answer to the late message is to be counted, so the earlier Connected event goes
  // first.
  p.clientEvents.clear();
  p.run(0.05);
  ASSERT_EQ(p.clientEvents.size(), 1u);
  EXPECT_EQ(p.clientEvents[0].kind, NetEndpoint::Event::Kind::Disconnected);
  EXPECT_EQ(p.clientEvents[0].code, static_cast<std::uint32_t>(DisconnectCode::Forgotten));
  // The late byte brings the client its answer but never surfaces at the server as a message.
  EXPECT_TRUE(p.received(p.serverEvents).empty());
}

TEST(MemoryTransport, AConnectionToNobodyTimesOutAtItsTimeoutAndNotBefore) {
  auto clock = std::make_shared<SteppedTime>();
  MemoryNetwork network(clock);
  std::string error;
  auto client = network.client(1, &error);
  ASSERT_NE(client->connect("192.0.2.1", 7350, 400, &error), 0u);
  int events = 0;
  bool timedOut = false;
  auto poll = [&] {
    client->receiveRound(0, [&](const NetEndpoint::Event& e) {
      ++events;
      // Holds the verdict on the latest event only; the count of exactly one makes that enough.
      timedOut = e.kind == NetEndpoint::Event::Kind::Disconnected && e.timedOut && e.code == 0;
    });
  };
  // 1 ms short of the 400 ms timeout; the next step brings the clock to 401 ms.
  clock->advanceSeconds(0.399);
  poll();
  EXPECT_EQ(events, 0);
  clock->advanceSeconds(0.002);
  poll();
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(timedOut);
}

TEST(SteppedTime, WaitingMovesItOnAndNeverBack) {
  SteppedTime t;
  const auto start = t.now();
  EXPECT_GT(t.seconds(), 0);
  t.waitUntil(start + std::chrono::milliseconds(16));
  EXPECT_EQ(t.now(), start + std::chrono::milliseconds(16));
  // A moment already past leaves the clock where it is, at 16 ms, so the half second after it ends
  // at 516.
  t.waitUntil(start);
  EXPECT_EQ(t.now(), start + std::chrono::milliseconds(16));
  t.advanceSeconds(0.5);
  EXPECT_EQ(t.now(), start + std::chrono::milliseconds(516));
}

}  // namespace
}  // namespace stuntline::net
