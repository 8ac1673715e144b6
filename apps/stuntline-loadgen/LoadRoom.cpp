#include "LoadRoom.hpp"

#include <chrono>
#include <iostream>
#include <random>
#include <unordered_map>

#include "platform/net/Messages.hpp"

namespace stuntline::loadgen {

using net::Delivery;
using net::Message;
using net::MessageType;
using net::NetHost;

namespace {

constexpr int kPlayersPerRoom = 4;
constexpr double kStateInterval = 1.0 / 60;
constexpr double kCallInterval = 1.0 / 40;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string roomName(int room) { return "load-room-" + std::to_string(room); }

// The state one bike streams: six input flags, position, rotation, velocity and tilt.
Message bikeState(std::int32_t identity, double t) {
  Message m;
  m.type = MessageType::State;
  m.identity = identity;
  for (int i = 0; i < 6; ++i) m.values.emplace_back(i % 2 == 0);
  const float x = static_cast<float>(t);
  for (float v : {x, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 10.f, 0.f, 0.f, 0.25f}) m.values.emplace_back(v);
  return m;
}

}  // namespace

struct LoadRooms::Client {
  int room = 0;
  int index = 0;  // 0 creates the room
  NetHost::PeerId peer = 0;
  bool greeted = false, inRoom = false, left = false;
  std::int32_t actor = 0;
  int members = 0;
  double nextState = 0, nextCall = 0, retryJoinAt = 0;
  std::int32_t sequence = 0;
  std::unordered_map<std::int32_t, std::int32_t> lastSequence;  // by sender actor
};

LoadRooms::LoadRooms(std::string address, std::uint16_t port, int firstRoom, int rooms)
    : address_(std::move(address)), port_(port), firstRoom_(firstRoom) {
  std::string error;
  host_ = NetHost::client(static_cast<std::size_t>(rooms) * kPlayersPerRoom, &error);
  if (!host_) throw std::runtime_error(error);
  clients_.resize(static_cast<std::size_t>(rooms) * kPlayersPerRoom);
  std::mt19937 phase(static_cast<unsigned>(firstRoom));
  std::uniform_real_distribution<double> offset(0, kStateInterval);
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    Client& c = clients_[i];
    c.room = firstRoom + static_cast<int>(i) / kPlayersPerRoom;
    c.index = static_cast<int>(i) % kPlayersPerRoom;
    c.peer = host_->connect(address_, port_, 5000, &error);
    if (!c.peer) throw std::runtime_error(error);
    c.nextState = c.nextCall = offset(phase);
  }
  figures_.clients = clients_.size();
  figures_.stateMessageBytes = net::encode(bikeState(1001, 0)).size();
}

LoadRooms::~LoadRooms() = default;

LoadFigures LoadRooms::figures() const {
  LoadFigures f = figures_;
  f.bytesSent = host_->bytesSent();
  return f;
}

void LoadRooms::run(const std::atomic<int>& phase) {
  for (std::size_t i = 0; i < clients_.size(); ++i) byPeer_[clients_[i].peer] = i;
  const double start = now();
  for (auto& c : clients_) c.nextState += start, c.nextCall += start;
  for (;;) {
    const auto p = static_cast<Phase>(phase.load());
    if (p == Phase::Done) break;
    host_->service(1, [&](const NetHost::Event& e) { onEvent(e, p); });
    tick(now(), p);
    host_->flush();
  }
}

void LoadRooms::onEvent(const NetHost::Event& e, Phase phase) {
  auto it = byPeer_.find(e.peer);
  if (it == byPeer_.end()) return;
  Client& c = clients_[it->second];
  auto send = [&](const Message& m) {
    host_->send(c.peer, net::encode(m),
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
      if (c.index == 0) {
        Message create;
        create.type = MessageType::CreateRoom;
        create.name = roomName(c.room);
        create.maxPlayers = kPlayersPerRoom;
        send(create);
      } else {
        c.retryJoinAt = now();  // tick() asks once the creator is in
      }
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
      figures_.relayMs.push_back(static_cast<float>((now() - *sent) * 1000));
      ++figures_.reliableReceived;
      auto& last = c.lastSequence[m.actor];
      if (*seq != last + 1) ++figures_.outOfOrder;
      last = *seq;
      break;
    }
    case MessageType::StateRelay:
      if (phase == Phase::Measuring || phase == Phase::Draining) ++figures_.stateReceived;
      break;
    default:
      break;
  }
  (void)phase;
}

void LoadRooms::tick(double t, Phase phase) {
  std::uint64_t ready = 0;
  for (auto& c : clients_) {
    if (!c.peer) continue;
    auto send = [&](const Message& m, Delivery d) { host_->send(c.peer, net::encode(m), d); };
    if (!c.inRoom && c.greeted && c.index != 0 && c.retryJoinAt > 0 && t >= c.retryJoinAt) {
      const Client& creator = clients_[&c - clients_.data() - c.index];
      if (creator.inRoom) {
        Message join;
        join.type = MessageType::JoinNamed;
        join.name = roomName(c.room);
        send(join, Delivery::Reliable);
        c.retryJoinAt = 0;
      } else {
        c.retryJoinAt = t + 0.05;
      }
    }
    const bool full = c.inRoom && c.members == kPlayersPerRoom;
    if (full) ++ready;
    if (phase == Phase::Measuring && full && t >= c.nextState) {
      // One send a frame of the 60 Hz send rate, as the game's service flushes: the bike
      // state, and the remote call when one of the 40 Hz frames is due.
      send(bikeState(c.actor * 1000 + 1, t), Delivery::Sequenced);
      ++figures_.stateSent;
      c.nextState = c.nextState + kStateInterval < t ? t + kStateInterval : c.nextState + kStateInterval;
      if (t >= c.nextCall) {
        Message call;
        call.type = MessageType::RemoteCall;
        call.identity = c.actor * 1000 + 1;
        call.name = "trackLength";
        call.values = {120.5f, 33.25f, t, ++c.sequence};
        send(call, Delivery::Reliable);
        ++figures_.reliableSent;
        figures_.reliableExpected += static_cast<std::uint64_t>(c.members - 1);
        c.nextCall = c.nextCall + kCallInterval < t ? t + kCallInterval : c.nextCall + kCallInterval;
      }
    } else if (phase != Phase::Measuring) {
      c.nextState = c.nextCall = t;
    }
    if (phase == Phase::Leaving && c.inRoom && !c.left) {
      Message leave;
      leave.type = MessageType::LeaveRoom;
      send(leave, Delivery::Reliable);
      host_->disconnect(c.peer, net::DisconnectCode::Normal);
      c.left = true;
    }
  }
  ready_ = ready;
}

}  // namespace stuntline::loadgen
