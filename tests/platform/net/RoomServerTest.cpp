// The room server's checks, driven by bare clients over real ENet sockets on loopback:
// who may act in a room, on which identity and on whose properties, and what happens to
// broken, oversized and unknown messages and to the peer that keeps sending them. The
// limits that go by the clock (RoomFloodTest) run on a memory network in simulated time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <set>
#include <thread>

#include "platform/net/ActorNumbers.hpp"
#include "platform/net/EmbeddedServer.hpp"
#include "platform/net/LocalLobby.hpp"
#include "testing/RawClient.hpp"
#include "testing/SteppedNetwork.hpp"
#include "testing/UdpSocket.hpp"

// Undefined behaviour (an identity computed past the end of 32 bits, say) stops the test
// binary instead of scrolling by in the log.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace stuntline::net {
namespace {

using testing::make;
using testing::pumpUntil;
using testing::RawClient;
using testing::UdpSocket;

// Gives a test its own server, held by the fixture, and join() to put clients into rooms on it.
// Clients live in the test body, so they are destroyed before the server. The counters in stats()
// cover the whole server, so several tests take a value beforehand and compare the difference.
class RoomServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;  // a free port, so tests running side by side never meet
    // Low enough to reach in a test: BrokenMessagesAreDroppedCountedAndRepeatOffendersDisconnected
    // sends four bad messages that must be tolerated and a fifth that must not. A change here
    // changes the counts in that test.
    o.malformedLimit = 5;
    std::string error;
    // When the start fails, the reason is in `error` and the fatal check below keeps gtest from
    // running the test body, which uses `server` without asking again.
    server = EmbeddedServer::start(o, &error);
    ASSERT_TRUE(server) << error;
  }
  // A greeted client that is in `room` (created by the first one to come).
  std::unique_ptr<RawClient> join(const std::string& nick, const std::string& room = "r",
                                  double seconds = 5) {
    auto c = std::make_unique<RawClient>(server->port());
    // EXPECT is used because the ASSERT macros need a function that returns void. A failed join is
    // recorded, but the client is still returned and the test goes on with it.
    EXPECT_TRUE(pumpUntil(
        {c.get()}, [&] { return c->connected; }, seconds));
    // Hello goes out without waiting for Welcome; the wait for RoomJoined at the end covers both
    // the greeting and the room request.
    c->send(make(MessageType::Hello, [&](Message& m) { m.name = nick; }));
    // The set records what this fixture has asked for, not what the server holds. A room that has
    // emptied since stays in it, and a later join() asks for it by name instead of creating it
    // again.
    if (!roomsMade.contains(room)) {
      c->send(make(MessageType::CreateRoom, [&](Message& m) {
        m.name = room;
        m.maxPlayers = 4;
      }));
      roomsMade.insert(room);
    } else {
      c->send(make(MessageType::JoinNamed, [&](Message& m) { m.name = room; }));
    }
    EXPECT_TRUE(pumpUntil(
        {c.get()}, [&] { return c->first(MessageType::RoomJoined); }, seconds));
    return c;
  }
  std::unique_ptr<EmbeddedServer> server;
  std::set<std::string> roomsMade;
};

TEST_F(RoomServerTest, TheWelcomeAnswersTheFirstHelloWithoutAResend) {
  // The hello leaves in the datagram that finishes the client's handshake; the server must
  // take it then, not only the copy the client's transport sends again when no
  // acknowledgement comes. The delay is printed for the record; the resends decide.
  for (int i = 0; i < 5; ++i) {
    RawClient c(server->port());
    ASSERT_TRUE(pumpUntil({&c}, [&] { return c.connected; }));
    const auto greeted = std::chrono::steady_clock::now();
    c.send(make(MessageType::Hello, [](Message& m) { m.name = "quick"; }));
    ASSERT_TRUE(pumpUntil({&c}, [&] { return c.first(MessageType::Welcome) != nullptr; }));
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - greeted);
    std::printf("welcome %.1f ms after the hello\n", ms.count());
    EXPECT_EQ(c.resends(), 0u) << "connection " << i;
  }
}

// b tries five things that belong to a or to the host and must be refused five times; then a, who
// owns the bike and hosts the room, does the permitted counterparts.
TEST_F(RoomServerTest, NonOwnersCannotStreamDestroyOrSetAnotherPlayersProperties) {
  auto a = join("a");  // actor 1, host
  auto b = join("b");  // actor 2
  a->send(make(MessageType::Instantiate, [](Message& m) {
    m.name = "Bike";
    m.identity = 1001;
    m.count = 1;
  }));
  // The bike has to exist before b reaches for it. Without this wait b's messages could arrive
  // ahead of a's, and the refusals would no longer be about another player's object.
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->first(MessageType::Instantiated); }));

  const auto refusedBefore = server->stats().refused;
  b->send(make(MessageType::State, [](Message& m) {
    m.identity = 1001;
    m.values = {1.f};
  }));
  b->send(make(MessageType::State, [](Message& m) {
    m.identity = 5;
    m.values = {1.f};
  }));  // scene: host only
  b->send(make(MessageType::Destroy, [](Message& m) { m.identity = 1001; }));
  b->send(make(MessageType::SetProperties, [](Message& m) {
    m.actor = 1;
    m.properties = {{"car", std::int32_t{3}}};
  }));
  // Nobody has taken 1002 yet, but it lies in actor 1's range, 1001 to 1999, so b as actor 2 may
  // not create anything there.
  b->send(make(MessageType::Instantiate, [](Message& m) {
    m.name = "Bike";
    m.identity = 1002;
    m.count = 1;
  }));
  // One Refused answers one rejected message, so five for five. a is pumped along so that a relay
  // let through by mistake reaches it and is counted below.
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->count(MessageType::Refused) == 5; }));
  EXPECT_EQ(server->stats().refused - refusedBefore, 5u);
  for (auto t : {MessageType::StateRelay, MessageType::Destroyed, MessageType::PropertiesChanged})
    EXPECT_EQ(a->count(t), 0u) << messageTypeName(t);

  // The owner and the host may; the host may set another player's properties.
  a->send(make(MessageType::State, [](Message& m) {
    m.identity = 1001;
    m.values = {2.f};
  }));
  a->send(make(MessageType::SetProperties, [](Message& m) {
    m.actor = 2;
    m.properties = {{"spawn", std::int32_t{1}}};
  }));
  // Destroy comes after the state update, which needs the bike to exist.
  a->send(make(MessageType::Destroy, [](Message& m) { m.identity = 1001; }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] {
    return b->first(MessageType::StateRelay) && b->first(MessageType::PropertiesChanged) &&
           b->first(MessageType::Destroyed);
  }));
  // The actor in the event is the player whose properties changed, 2, not the host who changed
  // them, 1.
  EXPECT_EQ(b->first(MessageType::PropertiesChanged)->actor, 2);
}

TEST_F(RoomServerTest, OutsidersCannotActInARoom) {
  auto a = join("a");
  RawClient stranger(server->port());
  ASSERT_TRUE(pumpUntil({&stranger}, [&] { return stranger.connected; }));
  // Before hello, and after hello but outside the room.
  stranger.send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "LoadRace";
  }));
  stranger.send(make(MessageType::Hello, [](Message& m) { m.name = "s"; }));
  // The same call as before the hello. The client now has a name on the server, but a greeting
  // without a room must not be enough either.
  stranger.send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "LoadRace";
  }));
  stranger.send(make(MessageType::SetProperties, [](Message& m) {
    m.actor = 1;
    m.properties = {{"car", std::int32_t{1}}};
  }));
  // Three refusals for the two calls and the property change; the Hello between them draws none.
  ASSERT_TRUE(pumpUntil({a.get(), &stranger}, [&] { return stranger.count(MessageType::Refused) == 3; }));
  EXPECT_EQ(a->count(MessageType::RemoteCallRelay), 0u);
}

TEST_F(RoomServerTest, RoomNamesAreUniqueAmongOpenRoomsAndRandomJoinFailsWithNoRoom) {
  RawClient c(server->port());
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.connected; }));
  c.send(make(MessageType::Hello, [](Message& m) { m.name = "c"; }));
  // Has to be answered while the server holds no room at all, so it comes before join() creates
  // "r"; afterwards a random join could succeed.
  c.send(make(MessageType::JoinRandom));
  ASSERT_TRUE(pumpUntil({&c}, [&] { return c.first(MessageType::RandomJoinFailed); }));
  auto a = join("a");
  c.send(make(MessageType::CreateRoom, [](Message& m) {
    m.name = "r";
    m.maxPlayers = 4;
  }));
  ASSERT_TRUE(pumpUntil({&c, a.get()}, [&] { return c.first(MessageType::CreateFailed); }));
  // The reason is checked as well, so that a CreateFailed with another cause does not pass for a
  // name clash.
  EXPECT_NE(c.first(MessageType::CreateFailed)->reason.find("already named"), std::string::npos);
}

TEST_F(RoomServerTest, BrokenMessagesAreDroppedCountedAndRepeatOffendersDisconnected) {
  auto a = join("a");
  auto b = join("b");
  const auto before = server->stats().malformed;
  // Type 9 is RemoteCall, whose identity takes four bytes, so a single byte of it is a cut. The
  // Welcome is complete, with eight bytes for its time, and is bad for its direction alone.
  std::vector<std::vector<std::uint8_t>> bad = {
      {kWireVersion, 9, 1},  // truncated
      {kWireVersion, 250},   // unknown type
      {kWireVersion, static_cast<std::uint8_t>(MessageType::Welcome), 0, 0, 0, 0, 0, 0, 0, 0},  // server-only
      std::vector<std::uint8_t>(WireLimits::kMaxMessageBytes + 10, kWireVersion),               // oversized
  };
  for (const auto& bytes : bad) b->sendBytes(bytes);
  // Four is one short of the limit of 5 set in SetUp, so b must keep its connection here.
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return server->stats().malformed - before == 4; }));
  // Still connected and still served.
  b->send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1;
    m.name = "ok";
  }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return a->first(MessageType::RemoteCallRelay); }));
  EXPECT_FALSE(b->disconnected);

  b->sendBytes({0xde, 0xad, 0xbe, 0xef});  // the fifth: disconnected
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->disconnected; }));
  EXPECT_EQ(b->disconnectCode, static_cast<std::uint32_t>(DisconnectCode::Malformed));
  // The server is new for this test and nobody else misbehaves, so the absolute count can be
  // compared.
  EXPECT_EQ(server->stats().disconnectedForAbuse, 1u);
  // The room saw him leave.
  ASSERT_TRUE(pumpUntil({a.get()}, [&] { return a->first(MessageType::PlayerLeft); }));
}

TEST_F(RoomServerTest, AFloodIsCutToTheRateCap) {
  auto a = join("a");
  auto b = join("b");
  // No pause or pumping separates the sends, so the calls come far faster than a game would make
  // them.
  for (int i = 0; i < 2000; ++i)
    b->send(make(MessageType::RemoteCall, [](Message& m) {
      m.identity = 1;
      m.name = "spam";
    }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return server->stats().rateLimited > 0; }));
  // The predicate never holds, which makes this a plain wait of 0.3 seconds in which relays still
  // under way can reach a. Its false result means nothing.
  pumpUntil(
      {a.get(), b.get()}, [] { return false; }, 0.3);
  EXPECT_LT(a->count(MessageType::RemoteCallRelay), 2000u);
}

// A remote call that carries its sequence number, so the receiver can count them.
Message numberedCall(std::int32_t n) {
  return make(MessageType::RemoteCall, [n](Message& m) {
    m.identity = 1;
    m.name = "seq";
    m.values = {n};
  });
}

TEST_F(RoomServerTest, DatagramsCutAtTheReceiveBufferAreCountedAndTheRoomsGoOn) {
  // Two rooms of two at the game's call rate while another socket sends datagrams longer
  // than the server reads, faster than rounds go by.
  std::vector<std::unique_ptr<RawClient>> clients;
  // The order of joining fixes the indices: 0 and 1 are a and b of r1, 2 and 3 are a and b of r2.
  // Below, even indices send and odd ones listen.
  for (const char* room : {"r1", "r2"})
    for (const char* nick : {"a", "b"}) clients.push_back(join(nick, room));
  std::vector<RawClient*> all;
  for (auto& c : clients) all.push_back(c.get());

  // Both variables are shared with the blaster thread and therefore atomic: this thread sets
  // `stop`, the other one counts in `blasted`.
  std::atomic<bool> stop{false};
  std::atomic<int> blasted{0};
  std::thread blaster([&] {
    UdpSocket junk(server->port(), "127.0.0.2");
    const std::vector<std::uint8_t> big(6000, 0x5a);
    while (!stop) {
      // A send that fails is not counted, since the last check wants the server to have seen at
      // least this many cut datagrams.
      if (junk.send(big)) ++blasted;
      // Allows at most 2500 datagrams a second, so about 5000 during the two seconds of calls. The
      // check for more than 1000 leaves room for a slow machine.
      std::this_thread::sleep_for(std::chrono::microseconds(400));
    }
  });
  constexpr int kCalls = 80;  // two seconds at 40 a second
  for (int i = 1; i <= kCalls; ++i) {
    for (std::size_t c = 0; c < clients.size(); c += 2) clients[c]->send(numberedCall(i));
    // Never true, so all clients are serviced for the full 25 ms; 80 rounds of that make the two
    // seconds.
    pumpUntil(
        all, [] { return false; }, 0.025);
  }
  auto calls = [](const RawClient& c) { return c.count(MessageType::RemoteCallRelay); };
  // The result is kept and checked later. A fatal check here would return while the thread is
  // still joinable, and destroying such a std::thread terminates the process.
  const bool allArrived =
      pumpUntil(all, [&] { return calls(*clients[1]) == kCalls && calls(*clients[3]) == kCalls; });
  // Must be set before join(), which would otherwise wait for ever. Once the thread has ended,
  // `blasted` no longer changes and the checks below compare with a final number.
  stop = true;
  blaster.join();
  EXPECT_TRUE(allArrived) << calls(*clients[1]) << " and " << calls(*clients[3]) << " of " << kCalls;
  EXPECT_GT(blasted.load(), 1000);
  EXPECT_TRUE(
      pumpUntil(all, [&] { return server->stats().cutDatagrams >= static_cast<std::uint64_t>(blasted); }));
}

TEST_F(RoomServerTest, RacingBikesStatesNeedNoRoundMarkerAndAReliableMessageStillWaitsForTheFlush) {
  auto a = join("a");
  auto b = join("b");
  for (auto* c : {a.get(), b.get()})
    c->send(make(MessageType::Instantiate, [&](Message& m) {
      m.name = "Dirt Bike 2 1";
      m.identity = (c == a.get() ? 1 : 2) * 1000 + 1;
      m.count = 1;
    }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] {
    return a->first(MessageType::Instantiated) && b->first(MessageType::Instantiated);
  }));
  // Two bikes race: their states, and nothing else, reach the server a frame at a time.
  auto bike = [](std::int32_t identity, float x) {
    return make(MessageType::BikeState, [&](Message& m) {
      m.identity = identity;
      m.values.assign(6, false);
      for (float v : {x, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 100.f}) m.values.emplace_back(v);
    });
  };
  const std::uint64_t markersBefore = server->stats().roundMarkers;
  const std::uint64_t inBefore = server->stats().datagramsIn;
  for (int frame = 1; frame <= 100; ++frame) {
    a->send(bike(1001, static_cast<float>(frame)), Delivery::Sequenced);
    b->send(bike(2001, static_cast<float>(frame)), Delivery::Sequenced);
    a->poll();
    b->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] {
    return server->stats().datagramsIn >= inBefore + 200 && a->count(MessageType::BikeStateRelay) > 0 &&
           b->count(MessageType::BikeStateRelay) > 0;
  }));
  // Every round used to end at a datagram the server sent itself; rounds of states alone
  // have nothing to acknowledge and need none. (One for a transport ping at most.)
  EXPECT_LE(server->stats().roundMarkers - markersBefore, 2u);

  // A reliable call still ends its round at a marker, so that its acknowledgement waits
  // for the round's flush and travels with what the round sends.
  const std::uint64_t markersAtCall = server->stats().roundMarkers;
  a->send(make(MessageType::RemoteCall, [](Message& m) {
    m.identity = 1001;
    m.name = "PlayerDeath";
  }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->first(MessageType::RemoteCallRelay); }));
  EXPECT_GE(server->stats().roundMarkers, markersAtCall + 1);
}

TEST_F(RoomServerTest, AConnectFloodHoldsNoSlotsFromARealClient) {
  // Requests that never finish their handshake, from the address the real client uses
  // too, each with its own connection id: more than the server has slots.
  UdpSocket flood(server->port());
  for (std::uint32_t id = 1; id <= 1100; ++id) flood.send(UdpSocket::connectRequest(id));
  // One second instead of the default five, for connecting and again for joining: the client must
  // get in promptly while the flood is fresh.
  auto c = join("real", "r", 1.0);
  EXPECT_TRUE(c->first(MessageType::RoomJoined));
  // At least 1001 of the 1100 requests must be counted as refused, which leaves up to 99 that may
  // get lost or end otherwise.
  EXPECT_GT(server->stats().refusedConnects, 1000u);
}

TEST_F(RoomServerTest, APlayersPropertiesStopWhereALaterJoinerCouldNoLongerBeToldTheRoom) {
  auto a = join("a");
  const auto refusedBefore = server->stats().refused;
  const std::string big(WireLimits::kMaxStringValueBytes, 'x');
  // The keys p0 to p15 all differ, so an accepted request adds a property and replaces none. a
  // sets its own properties, so ownership cannot be what gets a request refused.
  for (int i = 0; i < 16; ++i)
    a->send(make(MessageType::SetProperties, [&](Message& m) {
      m.actor = 1;
      m.properties = {{"p" + std::to_string(i), big}};
    }));
  // A request ends either in PropertiesChanged, which the sender receives too, or in a refusal, so
  // the sum reaches 16 when all are dealt with. Where the limit falls between them is left open.
  ASSERT_TRUE(pumpUntil({a.get()}, [&] {
    return a->count(MessageType::PropertiesChanged) + (server->stats().refused - refusedBefore) == 16;
  }));
  EXPECT_GT(a->count(MessageType::Refused), 0u);
  ASSERT_TRUE(a->first(MessageType::Refused));
  EXPECT_NE(a->first(MessageType::Refused)->reason.find("at most"), std::string::npos);
  // Three more joiners fill the room; each learns it is in it, with a's properties.
  for (const char* nick : {"b", "c", "d"}) {
    auto late = join(nick);
    ASSERT_TRUE(late->first(MessageType::RoomJoined)) << nick;
    // An accepted request brought one new property, so after ten acceptances a newcomer has to see
    // ten. a entered first and stands at the front of the player list.
    EXPECT_EQ(late->first(MessageType::RoomJoined)->players.front().properties.size(),
              a->count(MessageType::PropertiesChanged));
  }
}

// A relay is the request with the sender's actor, four bytes, put in front of its body. A request
// can therefore be of legal size itself and still have no relay that fits.
TEST_F(RoomServerTest, ARequestIsRelayedOnlyWhenItsRelayFitsInOneMessage) {
  auto a = join("a");
  auto b = join("b");
  // A remote call padded with string arguments to exactly `bytes` bytes.
  auto callOf = [](std::size_t bytes) {
    Message m = make(MessageType::RemoteCall, [](Message& c) {
      c.identity = 1;
      c.name = "pad";
    });
    // A string value costs three bytes besides its text: a tag and a two-byte length. Strings of
    // full length are added while another whole one fits.
    while (encode(m).size() + 3 + WireLimits::kMaxStringValueBytes <= bytes)
      m.values.emplace_back(std::string(WireLimits::kMaxStringValueBytes, 'p'));
    // The last string takes what is left, less its own three bytes: with `bytes` at 100 and 90
    // encoded so far, it gets 7 characters. At least three bytes must be left over, since the
    // subtraction is unsigned.
    m.values.emplace_back(std::string(bytes - encode(m).size() - 3, 'p'));
    EXPECT_EQ(encode(m).size(), bytes);
    return m;
  };
  const auto malformedBefore = server->stats().malformed;
  // Within the limit as a request but four bytes over it once relayed, so this is the one message
  // counted as malformed below. The next call is just small enough and gets through.
  a->sendBytes(encode(callOf(WireLimits::kMaxMessageBytes)));
  a->sendBytes(encode(callOf(WireLimits::kMaxRelayedBytes)));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->first(MessageType::RemoteCallRelay); }));
  // Exactly at the limit: kMaxRelayedBytes plus the actor's four bytes. This fails when one of the
  // two constants is changed without the other.
  EXPECT_EQ(encode(*b->first(MessageType::RemoteCallRelay)).size(), WireLimits::kMaxMessageBytes);
  EXPECT_EQ(server->stats().malformed - malformedBefore, 1u);
  EXPECT_EQ(b->count(MessageType::RemoteCallRelay), 1u);
}

TEST_F(RoomServerTest, IdentitiesFarOutsideTheSendersRangeAreRefusedWithoutWrapping) {
  auto a = join("a");  // actor 1: identities 1001..1999
  auto b = join("b");
  const auto refusedBefore = server->stats().refused;
  // Pairs of first identity and count; the last identity claimed is first + count - 1. INT32_MAX -
  // 5 with 16 would run past 32 bits, 1999 with 2 reaches 2000, and 1000 and 2001 lie just outside
  // on either side.
  const std::vector<std::pair<std::int32_t, std::uint8_t>> refused = {
      {INT32_MAX, 1}, {INT32_MAX - 5, 16}, {INT32_MIN, 1}, {INT32_MIN + 999, 16}, {-1, 1}, {0, 1},
      {1000, 1},      {1999, 2},           {2001, 1},
  };
  for (const auto& [identity, count] : refused)
    a->send(make(MessageType::Instantiate, [&](Message& m) {
      m.name = "Bike";
      m.identity = identity;
      m.count = count;
    }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()},
                        [&] { return server->stats().refused - refusedBefore == refused.size(); }));
  a->send(make(MessageType::Instantiate, [](Message& m) {
    m.name = "Bike";
    // 1984 + 16 - 1 = 1999, so a block that ends exactly on actor 1's last identity is accepted.
    m.identity = 1984;
    m.count = 16;
  }));
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->first(MessageType::Instantiated); }));
  // b would also have received a refused object, had one been relayed; one arrival means that just
  // the last request passed.
  EXPECT_EQ(b->count(MessageType::Instantiated), 1u);
}

TEST_F(RoomServerTest, ANickWithDirectionControlsOrZeroWidthCharactersIsRefused) {
  auto a = join("a");
  auto b = join("b");
  for (const char* bad : {"\u202Eevil", "ev\u200Bil", "evil\u2067", "\uFEFFevil"}) {
    a->send(make(MessageType::SetNick, [&](Message& m) { m.name = bad; }));
    a->send(make(MessageType::SetNick, [&](Message& m) { m.name = "good"; }));
  }
  // Each refused change is followed by a good one, which arrives in order after it.
  ASSERT_TRUE(pumpUntil({a.get(), b.get()}, [&] { return b->count(MessageType::NickChanged) == 4; }));
  for (const auto& m : b->received) {
    if (m.type == MessageType::NickChanged) {
      EXPECT_EQ(m.name, "good");
    }
  }
  EXPECT_EQ(server->stats().malformed, 4u);
}

// The players of a handful of addresses that each open a room and never leave it. The
// server and its clients run in turn on a memory network in simulated time: the rules
// here go by the clock (buckets refilled, rooms held alone too long), which a test
// then moves on instead of waiting for it.
class RoomFloodTest : public ::testing::Test {
 protected:
  void start(ServerOptions o) {
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    std::string error;
    server = sim.serve(o, &error);
    ASSERT_TRUE(server) << error;
  }
  // A client on the memory network, at `from`.
  std::unique_ptr<RawClient> client(const std::string& from) {
    return std::make_unique<RawClient>(*sim.network, server->port(), from);
  }
  // Rounds of the server and polls of every client, a millisecond of simulated time
  // apart, until `done` holds or `seconds` of it have passed.
  bool pumpUntil(std::vector<RawClient*> clients, const std::function<bool()>& done, double seconds = 5) {
    for (const double until = sim.elapsed() + seconds; sim.elapsed() < until;) {
      sim.step();
      for (auto* c : clients) c->poll(0);
      sim.advance(0.001);
      if (done()) return true;
    }
    return done();
  }
  // A client at 127.0.0.`host` that said hello and asked for the room `name`; its answer
  // (RoomJoined or CreateFailed) is waited for by the caller.
  std::unique_ptr<RawClient> creator(int host, const std::string& name) {
    auto c = client("127.0.0." + std::to_string(host));
    EXPECT_TRUE(pumpUntil(
        {c.get()}, [&] { return c->connected; }, 30))
        << name;
    c->send(make(MessageType::Hello, [&](Message& m) { m.name = name; }));
    c->send(create(name));
    return c;
  }
  static Message create(const std::string& name) {
    return make(MessageType::CreateRoom, [&](Message& m) {
      m.name = name;
      m.maxPlayers = 4;
    });
  }
  static bool answered(const RawClient& c) {
    return c.first(MessageType::RoomJoined) || c.first(MessageType::CreateFailed);
  }
  testing::SteppedNetwork sim;
  EmbeddedServer* server = nullptr;
};

TEST_F(RoomFloodTest, ManyAddressesEachOpeningRoomsLeaveRoomForAnHonestPlayer) {
  start({});  // the defaults: 256 rooms, 4 rooms an address
  constexpr int kClients = 300, kAddresses = 38;
  std::vector<std::unique_ptr<RawClient>> flood;
  std::vector<RawClient*> all;
  // In waves, so that the handshakes under way at once stay below the server's limit.
  for (int wave = 0; wave < kClients; wave += 50) {
    std::vector<std::unique_ptr<RawClient>> made;
    for (int i = wave; i < std::min(kClients, wave + 50); ++i)
      made.push_back(client("127.0.0." + std::to_string(2 + i % kAddresses)));
    std::vector<RawClient*> these, polled = all;
    for (auto& c : made) these.push_back(c.get()), polled.push_back(c.get());
    // The earlier waves are polled too: a client acknowledges its handshake only when it
    // is polled, and one that does not in time is given up by the server.
    ASSERT_TRUE(pumpUntil(
        polled, [&] { return std::all_of(these.begin(), these.end(), [](auto* c) { return c->connected; }); },
        30));
    for (std::size_t k = 0; k < made.size(); ++k) {
      const std::string name = "flood" + std::to_string(wave + static_cast<int>(k));
      made[k]->send(make(MessageType::Hello, [&](Message& m) { m.name = name; }));
      made[k]->send(create(name));
    }
    for (auto& c : made) {
      all.push_back(c.get());
      flood.push_back(std::move(c));
    }
  }
  ASSERT_TRUE(pumpUntil(
      all, [&] { return std::all_of(all.begin(), all.end(), [](auto* c) { return answered(*c); }); }, 30));
  std::size_t made = 0, forAddress = 0;
  for (const auto* c : all) {
    if (c->first(MessageType::RoomJoined)) ++made;
    if (const Message* f = c->first(MessageType::CreateFailed))
      forAddress += f->reason.find("this address") != std::string::npos;
  }
  EXPECT_EQ(made, std::size_t{kAddresses} * 4) << "each address holds its four rooms";
  EXPECT_EQ(made + forAddress, std::size_t{kClients});
  EXPECT_EQ(server->stats().rooms, made);
  EXPECT_EQ(server->stats().roomsRefusedForAddress, forAddress);

  auto honest = creator(1, "honest");
  ASSERT_TRUE(pumpUntil(
      {honest.get()}, [&] { return answered(*honest); }, 30));
  ASSERT_TRUE(honest->first(MessageType::RoomJoined)) << honest->first(MessageType::CreateFailed)->reason;
}

TEST_F(RoomFloodTest, AnAddressCreatingRoomsFasterThanItsBucketRefillsIsToldToWait) {
  ServerOptions o;
  o.maxRoomsPerAddress = 100;
  o.roomCreateBurst = 2;
  o.roomCreateRate = 0.01;  // one more every 100 s
  start(o);
  auto c = creator(2, "one");
  for (const char* next : {"two", "three"}) {
    ASSERT_TRUE(pumpUntil({c.get()}, [&] { return c->first(MessageType::RoomJoined); }));
    c->send(make(MessageType::LeaveRoom));
    ASSERT_TRUE(pumpUntil({c.get()}, [&] { return c->first(MessageType::LeftRoom); }));
    c->received.clear();
    c->send(create(next));
  }
  ASSERT_TRUE(pumpUntil({c.get()}, [&] { return answered(*c); }));
  ASSERT_TRUE(c->first(MessageType::CreateFailed));
  EXPECT_NE(c->first(MessageType::CreateFailed)
                ->reason.find("rooms are made too fast from this address; try again in "),
            std::string::npos)
      << c->first(MessageType::CreateFailed)->reason;
  // Another address has a bucket of its own.
  auto other = creator(3, "elsewhere");
  ASSERT_TRUE(pumpUntil({other.get()}, [&] { return answered(*other); }));
  EXPECT_TRUE(other->first(MessageType::RoomJoined));
}

TEST_F(RoomFloodTest, ARoomLeftToOnePlayerIsClosedAfterAWhileAndOneWithTwoStaysOpen) {
  ServerOptions o;
  o.loneRoomSeconds = 0.5;
  start(o);
  auto alone = creator(2, "alone");
  auto host = creator(3, "pair");
  ASSERT_TRUE(pumpUntil({alone.get(), host.get()}, [&] { return answered(*alone) && answered(*host); }));
  ASSERT_TRUE(alone->first(MessageType::RoomJoined));
  auto guest = client("127.0.0.4");
  ASSERT_TRUE(pumpUntil({guest.get()}, [&] { return guest->connected; }));
  guest->send(make(MessageType::Hello, [](Message& m) { m.name = "guest"; }));
  guest->send(make(MessageType::JoinNamed, [](Message& m) { m.name = "pair"; }));
  ASSERT_TRUE(pumpUntil({guest.get(), host.get()}, [&] { return guest->first(MessageType::RoomJoined); }));

  std::vector<RawClient*> all = {alone.get(), host.get(), guest.get()};
  ASSERT_TRUE(pumpUntil(
      all, [&] { return alone->first(MessageType::LeftRoom); }, 30));
  EXPECT_EQ(server->stats().loneRoomsClosed, 1u);
  // Two more sweeps of the server pass; the room of two is kept.
  pumpUntil(
      all, [] { return false; }, 2.5);
  EXPECT_FALSE(host->first(MessageType::LeftRoom));
  EXPECT_EQ(server->stats().rooms, 1u);

  // Once its guest has gone, the host has it to himself, and it closes too.
  guest->send(make(MessageType::LeaveRoom));
  ASSERT_TRUE(pumpUntil(
      all, [&] { return host->first(MessageType::LeftRoom); }, 30));
  EXPECT_EQ(server->stats().loneRoomsClosed, 2u);
  EXPECT_EQ(server->stats().rooms, 0u);
  // The closed room's name can be taken again.
  alone->received.clear();
  alone->send(create("alone"));
  ASSERT_TRUE(pumpUntil(all, [&] { return alone->first(MessageType::RoomJoined); }));
}

TEST(RoomServerStartTest, MoreConnectionSlotsThanOneSocketHoldsAreRefusedWithTheReason) {
  ServerOptions o;
  o.bindAddress = "127.0.0.1";
  o.port = 0;
  o.maxPeers = 5000;
  std::string error;
  EXPECT_FALSE(EmbeddedServer::start(o, &error));
  EXPECT_NE(error.find("5000 connection slots"), std::string::npos) << error;
  EXPECT_EQ(error.find("in use"), std::string::npos) << error;
}

TEST(ActorNumbersTest, NumbersGoRoundPastTheLargestAndSkipThoseInUse) {
  // Starting one below the top lets the second call go over the end.
  ActorNumbers numbers(ActorNumbers::kLargest - 1);
  const std::set<std::int32_t> inUse = {ActorNumbers::kLargest, 1};
  auto used = [&](std::int32_t a) { return inUse.contains(a); };
  EXPECT_EQ(numbers.take(used), ActorNumbers::kLargest - 1);
  // kLargest and 1 are both in use, so the search passes the top, starts again at 1 and stops at
  // 2.
  EXPECT_EQ(numbers.take(used), 2);
  // `used` does not know that 2 has been handed out; 3 follows because the numbering moves on from
  // the last number taken.
  EXPECT_EQ(numbers.take(used), 3);
  // Every identity of the largest actor fits a signed 32-bit number.
  EXPECT_LE(std::int64_t{ActorNumbers::kLargest} * ActorNumbers::kIdentitiesPerActor + 999, INT32_MAX);
  // One actor more would no longer fit, so kLargest is the highest value possible. Both sums are
  // done in 64 bits, since the second would overflow in 32.
  EXPECT_GT(std::int64_t{ActorNumbers::kLargest + 1} * ActorNumbers::kIdentitiesPerActor + 999, INT32_MAX);
}

// Shards sharing one lobby, as the threads of one server process run them.
class ShardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      ServerOptions o;
      o.bindAddress = "127.0.0.1";
      o.port = 0;
      // Both servers get the same lobby object, and through it learn of rooms that the other one
      // holds.
      o.lobby = lobby;
      o.balanceRooms = true;
      std::string error;
      shards.push_back(EmbeddedServer::start(o, &error));
      ASSERT_TRUE(shards.back()) << error;
    }
  }
  // A greeted client of shard i.
  std::unique_ptr<RawClient> greeted(int shard, const std::string& nick) {
    auto c = std::make_unique<RawClient>(shards[static_cast<std::size_t>(shard)]->port());
    EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->connected; }));
    c->send(make(MessageType::Hello, [&](Message& m) { m.name = nick; }));
    // Waits for the Welcome, so whatever ask() sends next comes from a client the server already
    // knows.
    EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->first(MessageType::Welcome); }));
    return c;
  }
  // Sends `request`; when a shard redirects, goes there (as a fresh client) and asks again.
  // The client that got an answer other than a redirect.
  std::unique_ptr<RawClient> ask(std::unique_ptr<RawClient> c, const Message& request, MessageType answer) {
    // Follows three redirects at most. A client redirected the third time is returned without
    // having asked again, so callers check for the answer themselves.
    for (int hop = 0; hop < 3; ++hop) {
      c->send(request);
      EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->first(answer) || c->first(MessageType::Redirect); }));
      const Message* r = c->first(MessageType::Redirect);
      if (!r) return c;
      ++redirects;
      EXPECT_EQ(r->address, "127.0.0.1");
      // Copied out first: `r` points at a message of the old client, which the next assignment
      // destroys.
      const std::uint16_t port = r->port;
      c = std::make_unique<RawClient>(port);
      EXPECT_TRUE(pumpUntil({c.get()}, [&] { return c->connected; }));
      c->send(make(MessageType::Hello, [](Message& m) { m.name = "moved"; }));
    }
    return c;
  }
  static Message create(const std::string& name) {
    return make(MessageType::CreateRoom, [&](Message& m) {
      m.name = name;
      m.maxPlayers = 4;
    });
  }
  // Created with the fixture, so it is there when SetUp hands it to the servers. Declared before
  // `shards`, it is released by the fixture after they are gone.
  std::shared_ptr<Lobby> lobby = std::make_shared<LocalLobby>();
  std::vector<std::unique_ptr<EmbeddedServer>> shards;
  // Adds up over all ask() calls in a test; set it back to 0 where just the later hops matter.
  int redirects = 0;
};

TEST_F(ShardTest, OpenRoomNamesAreUniqueAcrossShardsAndJoinsFindRoomsOnAnyShard) {
  auto a = ask(greeted(0, "a"), create("x"), MessageType::RoomJoined);
  ASSERT_TRUE(a->first(MessageType::RoomJoined));
  // Shard 1 has no room "x" of its own; it can refuse the name because the lobby is shared.
  auto b = ask(greeted(1, "b"), create("x"), MessageType::CreateFailed);
  ASSERT_TRUE(b->first(MessageType::CreateFailed));
  EXPECT_NE(b->first(MessageType::CreateFailed)->reason.find("already named"), std::string::npos);

  // Leaves out hops made while placing the room. From here c and d both start on shard 1 and need
  // one hop each to reach "x", which gives the 2 below.
  redirects = 0;
  auto c = ask(greeted(1, "c"), make(MessageType::JoinRandom), MessageType::RoomJoined);
  ASSERT_TRUE(c->first(MessageType::RoomJoined));
  EXPECT_EQ(c->first(MessageType::RoomJoined)->name, "x");
  auto d = ask(greeted(1, "d"), make(MessageType::JoinNamed, [](Message& m) { m.name = "x"; }),
               MessageType::RoomJoined);
  ASSERT_TRUE(d->first(MessageType::RoomJoined));
  EXPECT_EQ(redirects, 2);
  ASSERT_TRUE(
      pumpUntil({a.get(), c.get(), d.get()}, [&] { return a->count(MessageType::PlayerEntered) == 2; }));
}

TEST_F(ShardTest, AnEmptiedRoomLeavesTheLobbyAndNewRoomsGoWhereFewerAre) {
  // Holding the makers here keeps them connected and in their rooms; the rooms stay open and count
  // towards the balance.
  std::vector<std::unique_ptr<RawClient>> makers;
  // Two rooms on shard 0; its third goes to shard 1, which holds none.
  for (const char* name : {"r1", "r2"})
    makers.push_back(ask(greeted(0, name), create(name), MessageType::RoomJoined));
  // With one room here against none on shard 1 the second is still made here; at two against none
  // the third moves. A difference of one is not enough for a redirect.
  EXPECT_EQ(redirects, 0);
  makers.push_back(ask(greeted(0, "r3"), create("r3"), MessageType::RoomJoined));
  EXPECT_EQ(redirects, 1);
  EXPECT_EQ(lobby->find("r3")->port, shards[1]->port());

  makers[0]->send(make(MessageType::LeaveRoom));
  ASSERT_TRUE(pumpUntil({makers[0].get()}, [&] { return makers[0]->first(MessageType::LeftRoom); }));
  // Read without a further wait, so the room must be out of the lobby by the time its last player
  // is told LeftRoom.
  EXPECT_FALSE(lobby->find("r1"));
  auto late = ask(greeted(1, "late"), make(MessageType::JoinNamed, [](Message& m) { m.name = "r1"; }),
                  MessageType::JoinFailed);
  EXPECT_TRUE(late->first(MessageType::JoinFailed));
}

}  // namespace
}  // namespace stuntline::net
