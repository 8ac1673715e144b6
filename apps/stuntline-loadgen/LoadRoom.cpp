#include "LoadRoom.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <random>
#include <unordered_map>

#include "multiplayer/BikeStateFormat.hpp"
#include "platform/net/Messages.hpp"

namespace stuntline::loadgen {

using net::Delivery;
using net::Message;
using net::MessageType;
using net::NetHost;

namespace {

constexpr int kPlayersPerRoom = 4;
// The race plays 40 frames a second and its service streams the bike once a frame.
constexpr double kStateInterval = 1.0 / 40;
// The race's reliable calls come now and then (a crash, a finish); a probe call twice a
// second stands for them, so that lost or reordered reliable messages are still counted.
constexpr double kCallInterval = 1.0 / 2;
// Send times and sequence numbers ride in the position of the bike state, which travels
// exactly as floats: whole numbers below this bound are exact and within its range.
constexpr double kStampWrap = 1e7;
constexpr double kChurnStaySeconds = 8;  // a churning player's mean time in the room

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string roomName(int room) { return "load-room-" + std::to_string(room); }

// Microseconds of `t`, wrapped so that they travel exactly in a float of the position.
float stampOf(double t) { return static_cast<float>(std::fmod(std::floor(t * 1e6), kStampWrap)); }

// The state one bike streams: six input flags, position, rotation, velocity, tilt and the
// rider's distance to the finish, in the compact layout the game's service gives it. The
// position carries the state's sequence number and its send time (stampOf), so that the
// receivers can time the relay.
Message bikeState(std::int32_t identity, double t, std::int32_t sequence) {
  Message m;
  m.type = MessageType::BikeState;
  m.identity = identity;
  std::vector<net::NetValue> values;
  for (int i = 0; i < 6; ++i) values.emplace_back(i % 2 == 0);
  const auto n = static_cast<float>(std::fmod(static_cast<double>(sequence), kStampWrap));
  for (float v : {n, stampOf(t), 0.f, 0.f, 0.f, 0.f, 1.f, 10.f, 0.f, 0.f, 0.25f, 300.f})
    values.emplace_back(v);
  m.packed = race::toBytes(race::packBikeState(values));
  return m;
}

}  // namespace

struct LoadRooms::Client {
  int room = 0;
  int index = 0;  // 0 creates the room
  std::size_t group = 0;
  NetHost::PeerId peer = 0;
  bool greeted = false, inRoom = false, left = false;
  bool moving = false;   // following a redirect
  std::size_t home = 0;  // the server that holds this player's room
  // Churn: this player drops out now and then and comes back a little later.
  bool churner = false;
  double dropAt = 0, returnAt = 0;
  Message request;  // the last room request, sent again where a redirect points
  std::int32_t actor = 0;
  int members = 0;
  double nextCall = 0, retryJoinAt = 0;
  std::int32_t sequence = 0, stateSequence = 0;
  std::unordered_map<std::int32_t, std::int32_t> lastSequence;  // by sender actor
};

struct LoadRooms::Group {
  std::unique_ptr<NetHost> host;
  double offset = 0;  // where in the frame this socket sends
  double nextFrame = 0;
  double nextService = 0;
  std::vector<std::size_t> clients;
  std::unordered_map<NetHost::PeerId, std::size_t> byPeer;
};

namespace {

bool isLoopback(const std::string& address) { return address.starts_with("127.") || address == "localhost"; }

// A loopback address of its own for socket n: 127.1.0.1, 127.1.0.2, ...
std::string loopbackFor(int n) {
  return "127.1." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
}

}  // namespace

LoadRooms::LoadRooms(std::vector<Endpoint> servers, int firstRoom, int rooms, int firstSocket,
                     bool readPerFrame, bool joinElsewhere, bool churn)
    : servers_(std::move(servers)),
      firstRoom_(firstRoom),
      readPerFrame_(readPerFrame),
      joinElsewhere_(joinElsewhere),
      churn_(churn),
      random_(static_cast<unsigned>(firstRoom) * 7919u + 1) {
  std::string error;
  clients_.resize(static_cast<std::size_t>(rooms) * kPlayersPerRoom);
  // At least four sockets, so that the four players of a room send at four moments.
  const std::size_t groups =
      std::max<std::size_t>((clients_.size() + kPlayersPerSocket - 1) / kPlayersPerSocket,
                            std::min<std::size_t>(clients_.size(), kPlayersPerRoom));
  groups_.resize(groups);
  const bool local = isLoopback(servers_.front().address);
  for (std::size_t g = 0; g < groups; ++g) {
    const int n = firstSocket + static_cast<int>(g);
    // Room for the players who drop out and come back while their old connection ends.
    groups_[g].host = NetHost::client(kPlayersPerSocket + 8, &error, local ? loopbackFor(n) : std::string());
    if (!groups_[g].host) throw std::runtime_error(error);
    // Spread over the frame by the golden ratio, so any number of sockets covers it evenly.
    groups_[g].offset = std::fmod(0.6180339887 * n, 1.0) * kStateInterval;
  }
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    Client& c = clients_[i];
    c.room = firstRoom + static_cast<int>(i) / kPlayersPerRoom;
    c.index = static_cast<int>(i) % kPlayersPerRoom;
    c.group = i % groups;  // a room's players on different sockets
    Group& g = groups_[c.group];
    // The creator connects where its room is to be; with joinElsewhere the others start at
    // the next server and are sent on to the room.
    c.home = static_cast<std::size_t>(c.room) % servers_.size();
    c.churner = churn_ && c.index == kPlayersPerRoom - 1;  // a quarter of the players
    // The players connect one after another over the first second, as real ones come
    // in, not all in the same millisecond.
    c.returnAt = 1e-6 + static_cast<double>(i) / static_cast<double>(clients_.size());
    g.clients.push_back(i);
  }
  (void)error;
  figures_.clients = clients_.size();
  figures_.expectedByServer.assign(servers_.size(), 0);
  figures_.receivedByServer.assign(servers_.size(), 0);
  figures_.stateMessageBytes = net::encode(bikeState(1001, 0, 0)).size();
}

LoadRooms::~LoadRooms() = default;

std::size_t LoadRooms::entryServer(const Client& c) const {
  return c.index != 0 && joinElsewhere_ ? (c.home + 1) % servers_.size() : c.home;
}

bool LoadRooms::isStayer(int room, std::int32_t actor) const {
  const auto first = static_cast<std::size_t>(room - firstRoom_) * kPlayersPerRoom;
  for (std::size_t i = first; i < first + kPlayersPerRoom; ++i)
    if (!clients_[i].churner && clients_[i].inRoom && clients_[i].actor == actor) return true;
  return false;
}

void LoadRooms::churn(Client& c, std::size_t index, double t, bool mayDrop) {
  Group& g = groups_[c.group];
  if (mayDrop && c.churner && c.inRoom && c.peer && t >= c.dropAt) {
    // Dropped: one time in three without a word (the server finds out by its timeout),
    // otherwise leaving the room and saying goodbye.
    g.byPeer.erase(c.peer);
    if (std::uniform_int_distribution<int>(0, 2)(random_) == 0) {
      g.host->disconnectNow(c.peer, net::DisconnectCode::Normal);
    } else {
      Message leave;
      leave.type = MessageType::LeaveRoom;
      g.host->send(c.peer, net::encode(leave), Delivery::Reliable);
      g.host->disconnect(c.peer, net::DisconnectCode::Normal);
    }
    c.peer = 0;
    c.inRoom = c.greeted = false;
    c.members = 0;
    c.returnAt = t + std::uniform_real_distribution<double>(0.5, 3.0)(random_);
    ++figures_.drops;
    return;
  }
  // Connecting at the start, and coming back after a drop.
  if (!c.peer && c.returnAt > 0 && t >= c.returnAt) {
    std::string error;
    const Endpoint& server = servers_[entryServer(c)];
    c.peer = g.host->connect(server.address, server.port, 5000, &error);
    c.returnAt = c.peer ? 0 : t + 1;  // no free slot yet: try again in a second
    if (c.peer) g.byPeer[c.peer] = index;
  }
}

int LoadRooms::sockets() const { return static_cast<int>(groups_.size()); }

LoadFigures LoadRooms::figures() const {
  LoadFigures f = figures_;
  for (const auto& g : groups_) {
    f.bytesSent += g.host->bytesSent();
    const auto d = g.host->datagrams();
    f.datagramsSent += d.sent;
    f.datagramsReceived += d.received;
  }
  return f;
}

void LoadRooms::run(const std::atomic<int>& phase, int waitMs) {
  std::vector<NetHost*> hosts;
  for (auto& g : groups_) hosts.push_back(g.host.get());
  std::vector<bool> ready;
  for (auto& c : clients_) c.returnAt += now();
  for (;;) {
    const auto p = static_cast<Phase>(phase.load());
    if (p == Phase::Done) break;
    NetHost::waitForAny(hosts, waitMs, ready);
    // Every socket is serviced at least once a millisecond: ENet resends and times out
    // from inside the call.
    const double t = now();
    const bool framed = readPerFrame_ && (p == Phase::Measuring || p == Phase::Draining);
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      Group& g = groups_[i];
      if (framed || (!ready[i] && t < g.nextService)) continue;
      g.host->service(0, [&](const NetHost::Event& e) { onEvent(g, e, p); });
      g.nextService = t + 0.001;
    }
    tick(now(), p);
    std::uint64_t sent = 0, bytesOut = 0, bytesIn = 0;
    for (const auto& g : groups_) {
      const auto d = g.host->datagrams();
      sent += d.sent;
      // What went through the sockets, with the IPv4 and UDP headers of every datagram.
      bytesOut += g.host->bytesSent() + kIpUdpHeaderBytes * d.sent;
      bytesIn += g.host->bytesReceived() + kIpUdpHeaderBytes * d.received;
    }
    datagramsSent_ = sent;
    wireBytesSent_ = bytesOut;
    wireBytesReceived_ = bytesIn;
  }
}

void LoadRooms::onEvent(Group& g, const NetHost::Event& e, Phase phase) {
  auto it = g.byPeer.find(e.peer);
  if (it == g.byPeer.end()) return;
  Client& c = clients_[it->second];
  auto send = [&](const Message& m) {
    g.host->send(c.peer, net::encode(m),
                 m.type == MessageType::State ? Delivery::Sequenced : Delivery::Reliable);
  };
  if (e.kind == NetHost::Event::Kind::Connected) {
    Message hello;
    hello.type = MessageType::Hello;
    hello.name = "load-" + std::to_string(c.room) + "-" + std::to_string(c.index);
    send(hello);
    return;
  }
  if (e.kind == NetHost::Event::Kind::Disconnected) {
    c.peer = 0;
    return;
  }
  auto decoded = net::decode(e.data);
  if (!decoded.message) {
    std::cerr << "stuntline-loadgen: broken message from the server: " << decoded.error << '\n';
    return;
  }
  const Message& m = *decoded.message;
  switch (m.type) {
    case MessageType::Welcome: {
      c.greeted = true;
      if (c.moving) {
        // Moved by a redirect: the same request again, where the room is.
        c.moving = false;
        send(c.request);
      } else if (c.index == 0) {
        Message create;
        create.type = MessageType::CreateRoom;
        create.name = roomName(c.room);
        create.maxPlayers = kPlayersPerRoom;
        c.request = create;
        send(create);
      } else {
        c.retryJoinAt = now();  // tick() asks once the creator is in
      }
      break;
    }
    case MessageType::Redirect: {
      // The room is held by another shard: this player's connection goes there.
      std::string error;
      const std::size_t index = it->second;
      g.byPeer.erase(c.peer);
      g.host->disconnectNow(c.peer, net::DisconnectCode::Normal);
      c.peer = g.host->connect(m.address, m.port, 5000, &error);
      if (!c.peer) {
        std::cerr << "stuntline-loadgen: cannot follow a redirect to " << m.address << ":" << m.port << ": "
                  << error << '\n';
        break;
      }
      g.byPeer[c.peer] = index;
      c.greeted = false;
      c.moving = true;
      ++figures_.redirects;
      break;
    }
    case MessageType::JoinFailed:
      c.retryJoinAt = now() + 0.1;
      break;
    case MessageType::CreateFailed:
      std::cerr << "stuntline-loadgen: create room failed: " << m.reason << '\n';
      break;
    case MessageType::Refused:
      std::cerr << "stuntline-loadgen: refused: " << m.reason << '\n';
      break;
    case MessageType::RoomJoined: {
      c.inRoom = true;
      c.retryJoinAt = 0;
      c.actor = m.actor;
      c.members = static_cast<int>(m.players.size());
      c.sequence = 0;
      c.lastSequence.clear();
      if (c.churner)
        c.dropAt = now() + std::exponential_distribution<double>(1.0 / kChurnStaySeconds)(random_);
      ++figures_.joined;
      Message bike;
      bike.type = MessageType::Instantiate;
      bike.name = "Dirt Bike 2 1";
      bike.identity = c.actor * 1000 + 1;
      bike.count = 1;
      send(bike);
      break;
    }
    case MessageType::PlayerEntered:
      ++c.members;
      break;
    case MessageType::PlayerLeft:
      --c.members;
      break;
    case MessageType::RemoteCallRelay: {
      if (m.values.size() != 4) break;
      const auto* sent = std::get_if<double>(&m.values[2]);
      const auto* seq = std::get_if<std::int32_t>(&m.values[3]);
      if (!sent || !seq) break;
      figures_.reliableRelayMs.push_back(static_cast<float>((now() - *sent) * 1000));
      ++figures_.reliableReceived;
      ++figures_.receivedByServer[c.home];
      if (churn_ && !c.churner && isStayer(c.room, m.actor)) ++figures_.stayersReceived;
      auto& last = c.lastSequence[m.actor];
      // The first call heard from a sender after this player (re)joined starts anywhere.
      if (last != 0 && *seq != last + 1) ++figures_.outOfOrder;
      last = *seq;
      break;
    }
    case MessageType::StateRelay:
      break;
    case MessageType::BikeStateRelay: {
      if (phase != Phase::Measuring && phase != Phase::Draining) break;
      // The send time rides in the position, which travels exactly.
      const race::PackedBike bike = race::fromBytes(m.packed);
      const float* sent = &bike.position[1];
      ++figures_.stateReceived;
      const double late = std::fmod(static_cast<double>(stampOf(now())) - *sent + kStampWrap, kStampWrap);
      figures_.relayMs.push_back(static_cast<float>(late / 1000));
      break;
    }
    default:
      break;
  }
  (void)phase;
}

void LoadRooms::tick(double t, Phase phase) {
  std::uint64_t ready = 0;
  for (auto& c : clients_) {
    if (!c.peer && !(phase == Phase::Joining || (c.churner && phase == Phase::Measuring))) continue;
    NetHost& host = *groups_[c.group].host;
    if (!c.inRoom && c.greeted && c.index != 0 && c.retryJoinAt > 0 && t >= c.retryJoinAt) {
      const Client& creator = clients_[static_cast<std::size_t>(&c - clients_.data() - c.index)];
      if (creator.inRoom) {
        Message join;
        join.type = MessageType::JoinNamed;
        join.name = roomName(c.room);
        c.request = join;
        host.send(c.peer, net::encode(join), Delivery::Reliable);
        c.retryJoinAt = 0;
      } else {
        c.retryJoinAt = t + 0.05;
      }
    }
    if (c.inRoom && c.members == kPlayersPerRoom) ++ready;
    if (phase == Phase::Joining || (c.churner && phase == Phase::Measuring))
      churn(c, static_cast<std::size_t>(&c - clients_.data()), t, phase == Phase::Measuring);
    if (phase == Phase::Leaving && c.inRoom && !c.left) {
      Message leave;
      leave.type = MessageType::LeaveRoom;
      host.send(c.peer, net::encode(leave), Delivery::Reliable);
      host.disconnect(c.peer, net::DisconnectCode::Normal);
      c.left = true;
    }
  }
  ready_ = ready;

  for (auto& g : groups_) {
    if (phase != Phase::Measuring && phase != Phase::Draining) {
      // Joining and leaving: everything goes at once, and the frames start afresh.
      g.nextFrame = t + g.offset;
      for (std::size_t i : g.clients) clients_[i].nextCall = g.nextFrame;
      g.host->flush();
      continue;
    }
    if (t < g.nextFrame) continue;
    g.nextFrame = g.nextFrame + kStateInterval < t ? t + kStateInterval : g.nextFrame + kStateInterval;
    if (readPerFrame_) {
      // As the game reads: once a frame, right before it sends, so that the frame's one
      // datagram also acknowledges what arrived since the last.
      g.host->receiveRound(0, [&](const NetHost::Event& e) { onEvent(g, e, phase); });
    }
    if (phase == Phase::Measuring) {
      for (std::size_t i : g.clients) {
        Client& c = clients_[i];
        // Without churn every room is full while measuring; with it, the players in a
        // room go on whoever is missing.
        if (!c.peer || !c.inRoom || (!churn_ && c.members != kPlayersPerRoom)) continue;
        // One frame of the race: the bike state, and the probe call when one is due.
        g.host->send(c.peer, net::encode(bikeState(c.actor * 1000 + 1, t, ++c.stateSequence)),
                     Delivery::Sequenced);
        ++figures_.stateSent;
        figures_.stateExpected += static_cast<std::uint64_t>(c.members - 1);
        if (t >= c.nextCall) {
          Message call;
          call.type = MessageType::RemoteCall;
          call.identity = c.actor * 1000 + 1;
          call.name = "trackLength";
          call.values = {120.5f, 33.25f, t, ++c.sequence};
          g.host->send(c.peer, net::encode(call), Delivery::Reliable);
          ++figures_.reliableSent;
          figures_.reliableExpected += static_cast<std::uint64_t>(c.members - 1);
          figures_.expectedByServer[c.home] += static_cast<std::uint64_t>(c.members - 1);
          if (churn_ && !c.churner) figures_.stayersExpected += kPlayersPerRoom - 2;  // the other stayers
          c.nextCall = c.nextCall + kCallInterval < t ? t + kCallInterval : c.nextCall + kCallInterval;
        }
      }
    }
    g.host->flush();
  }
}

}  // namespace stuntline::loadgen
