// The room server (see RoomServer.hpp): peers, rooms and their objects, and the check and
// the action for every message a peer sends.
//
// Sections, in order:
//   1. Records          a peer, a room object, a room, the server's own state and counts
//   2. Sending          to a peer, to a room, relays, refusals, strikes for broken messages
//   3. Rooms            finding a room, entering it, leaving it (objects, host hand-over),
//                       the rooms of one address, closing rooms left to one player
//   4. One message      the rate limit, decoding, who may send what, then one handler
//                       per kind, each with its own checks
//   5. Events, figures  connections coming and going, the periodic figures line
//   6. Server           create, poll, run, clock, stats
#include "platform/net/RoomServer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/net/ActorNumbers.hpp"
#include "platform/net/Messages.hpp"
#include "platform/net/TimeSource.hpp"
#include "platform/net/Transport.hpp"

namespace stuntline::net {

// --- 1. Records ------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;
using PeerId = NetEndpoint::PeerId;

// Identity numbers below this belong to the scene and are controlled by the room host;
// from it on they are actor * 1000 + n, owned by that actor.
constexpr std::int32_t kIdentitiesPerActor = ActorNumbers::kIdentitiesPerActor;

// Peer and Room point at each other, so one of the names has to exist before the other's
// definition.
struct Room;

struct Peer {
  PeerId id = 0;
  std::uint32_t address = 0;  // IPv4, as the host holds it
  bool greeted = false;
  bool inLobby = false;
  std::string nick;
  Room* room = nullptr;
  std::int32_t actor = 0;
  PropertyTable properties;
  // Token bucket for the rate limit: takeToken adds to it by the time since `refilled` and spends
  // one token per message received.
  double tokens = 0;
  Clock::time_point refilled;
  // Counts broken messages over the whole connection; nothing resets it, so strikes far apart
  // still add up to the limit.
  int malformed = 0;
  int refusalNotices = 0;  // this second; more are not answered
  Clock::time_point noticeSecond;
};

// One instantiated object, which covers the identities `first` to `first + count - 1`: first 2001
// with count 3 holds 2001, 2002 and 2003. `owner` is the actor number of the player who made it,
// and the object goes when that player leaves.
struct RoomObject {
  std::int32_t owner = 0;
  std::int32_t first = 0;
  std::uint8_t count = 1;
  std::string templateName;
  std::array<float, 3> position{};
  std::array<float, 4> rotation{};
};

struct Room {
  std::string name;
  std::uint8_t maxPlayers = 4;
  bool visible = true, open = true;
  std::vector<Peer*> members;  // join order
  std::int32_t host = 0;
  Clock::time_point aloneSince;  // when it came to hold one player; max while it holds more
  ActorNumbers actors;
  // Walked in ascending identity when a joiner is told what the room holds, so object 2001 is sent
  // before 3001 whichever was made first.
  std::map<std::int32_t, RoomObject> objects;            // by first identity, creation order of numbers
  // Must change together with `objects`: Destroy and the state messages look an identity up here
  // and then call objects.at() with the result, which throws if the object is missing.
  std::unordered_map<std::int32_t, std::int32_t> owner;  // every identity -> first identity
};

// Room creations one address has left: a bucket refilled at a steady rate.
struct CreationBucket {
  double tokens = 0;
  Clock::time_point refilled;
};

}  // namespace

struct RoomServer::Impl {
  ServerOptions options;
  std::unique_ptr<NetEndpoint> host;
  RoomPlace here;  // this shard, as the lobby names it
  Clock::time_point start;
  Clock::time_point nextFigures;
  std::unordered_map<PeerId, Peer> peers;
  std::list<Room> rooms;  // creation order; stable addresses
  std::vector<std::uint8_t> relayBuffer;
  std::vector<PeerId> relayTargets;
  std::unordered_map<std::uint32_t, CreationBucket> creations;  // by address
  Clock::time_point nextSweep;

  std::atomic<std::uint64_t> messagesIn{0}, messagesOut{0}, malformed{0}, refused{0}, rateLimited{0},
      kicked{0};
  std::atomic<std::uint64_t> peerCount{0}, roomCount{0}, roomsRefusedForAddress{0}, loneRoomsClosed{0};
  std::atomic<std::uint64_t> datagramsIn{0}, datagramsOut{0}, cutDatagrams{0}, refusedConnects{0};
  std::atomic<std::uint64_t> roundMarkers{0};
  // Counts at the last figures line.
  ServerStats last;

  Clock::time_point clockNow() const { return options.clock->now(); }
  double now() const { return std::chrono::duration<double>(clockNow() - start).count(); }
  void log(const std::string& line) const {
    if (options.log) options.log(line);
  }

  // --- 2. Sending ----------------------------------------------------------------------
  void sendTo(const Peer& p, const Message& m, Delivery d = Delivery::Reliable) {
    host->send(p.id, encode(m), d);
    ++messagesOut;
  }
  // Encodes the message once for all receivers and counts one outgoing message per receiver, so a
  // room of 4 with one left out adds 3 to messagesOut. A null `except` reaches the whole room.
  void sendToRoom(const Room& room, const Message& m, const Peer* except, Delivery d = Delivery::Reliable) {
    std::vector<PeerId> to;
    to.reserve(room.members.size());
    for (const Peer* p : room.members)
      if (p != except) to.push_back(p->id);
    if (to.empty()) return;
    host->sendToMany(to, encode(m), d);
    messagesOut += to.size();
  }
  // A relay is the sender's message with its actor number put in front of the body, so
  // it is passed on without being built again (see docs/net-wire-format.md).
  void relay(const Room& room, const Peer& from, MessageType relayType, std::span<const std::uint8_t> bytes,
             Delivery d) {
    // `bytes` is the message as it came in, so it must already have passed decode() and the
    // permission checks in receive(); nothing is checked again here.
    encodeRelay(relayType, from.actor, bytes, relayBuffer);
    relayTargets.clear();
    for (const Peer* p : room.members)
      if (p != &from) relayTargets.push_back(p->id);
    if (relayTargets.empty()) return;
    host->sendToMany(relayTargets, relayBuffer, d);
    messagesOut += relayTargets.size();
  }

  void refuse(Peer& p, MessageType type, const std::string& reason) {
    ++refused;
    const auto t = clockNow();
    if (t - p.noticeSecond > std::chrono::seconds(1)) p.noticeSecond = t, p.refusalNotices = 0;
    if (++p.refusalNotices > 8) return;
    Message m;
    m.type = MessageType::Refused;
    m.refusedType = static_cast<std::uint8_t>(type);
    m.reason = clipText(reason, WireLimits::kMaxReasonBytes);
    sendTo(p, m);
  }
  void strike(Peer& p, const std::string& why) {
    ++malformed;
    if (++p.malformed == 1 || p.malformed == options.malformedLimit)
      log("room server: peer " + std::to_string(p.id) + " sent a broken message: " + why);
    if (p.malformed >= options.malformedLimit) {
      ++kicked;
      log("room server: disconnecting peer " + std::to_string(p.id) + " after " +
          std::to_string(p.malformed) + " broken messages");
      leaveRoom(p);
      host->disconnect(p.id, DisconnectCode::Malformed);
    }
  }

  // --- 3. Rooms ------------------------------------------------------------------------
  Room* openRoomNamed(std::string_view name) {
    for (auto& r : rooms)
      if (r.open && r.name == name) return &r;
    return nullptr;
  }
  // An open room wins over closed ones of the same name. A closed one is still returned, so that
  // JoinNamed can answer that the room is closed instead of that there is none.
  Room* roomNamed(std::string_view name) {
    if (Room* r = openRoomNamed(name)) return r;
    for (auto& r : rooms)
      if (r.name == name) return &r;
    return nullptr;
  }
  // What the shared lobby knows of an open room: that it takes random joiners or not.
  void advertise(const Room& room) {
    if (options.lobby && room.open)
      options.lobby->setJoinable(room.name, here, room.visible && room.members.size() < room.maxPlayers);
  }
  // Only tells the client where to go. The peer's record stays as it is, and no room is entered
  // here on its behalf.
  void redirect(Peer& p, const RoomPlace& to) {
    Message r;
    r.type = MessageType::Redirect;
    r.address = to.address;
    r.port = to.port;
    sendTo(p, r);
  }

  // Null when no member has the number; enterRoom relies on that to learn whether a number is
  // free.
  static Peer* memberWithActor(const Room& room, std::int32_t actor) {
    for (Peer* p : room.members)
      if (p->actor == actor) return p;
    return nullptr;
  }

  void enterRoom(Peer& p, Room& room) {
    p.room = &room;
    p.actor = room.actors.take([&room](std::int32_t a) { return memberWithActor(room, a) != nullptr; });
    p.properties.clear();
    p.inLobby = false;
    room.members.push_back(&p);
    if (room.members.size() == 1) room.host = p.actor;
    room.aloneSince = room.members.size() == 1 ? clockNow() : Clock::time_point::max();
    advertise(room);

    Message joined;
    joined.type = MessageType::RoomJoined;
    joined.name = room.name;
    joined.maxPlayers = room.maxPlayers;
    joined.visible = room.visible;
    joined.open = room.open;
    joined.actor = p.actor;
    joined.host = room.host;
    for (const Peer* m : room.members) joined.players.push_back({m->actor, m->nick, m->properties});
    sendTo(p, joined);
    // What the room already holds, in the order it was made.
    for (const auto& [first, o] : room.objects) {
      Message made;
      made.type = MessageType::Instantiated;
      made.actor = o.owner;
      made.name = o.templateName;
      made.identity = o.first;
      made.count = o.count;
      made.position = o.position;
      made.rotation = o.rotation;
      sendTo(p, made);
    }
    Message entered;
    entered.type = MessageType::PlayerEntered;
    entered.actor = p.actor;
    entered.name = p.nick;
    sendToRoom(room, entered, &p);
  }

  void leaveRoom(Peer& p) {
    Room* room = p.room;
    if (!room) return;
    room->members.erase(std::find(room->members.begin(), room->members.end(), &p));
    // A leaving player's objects go with him, on every peer.
    for (auto it = room->objects.begin(); it != room->objects.end();) {
      if (it->second.owner != p.actor) {
        ++it;
        continue;
      }
      for (int i = 0; i < it->second.count; ++i) room->owner.erase(it->first + i);
      Message gone;
      gone.type = MessageType::Destroyed;
      gone.identity = it->first;
      sendToRoom(*room, gone, nullptr);
      it = room->objects.erase(it);
    }
    // The next player in join order takes over before the others hear who left, so the
    // new host already acts as host when it handles the departure.
    if (room->host == p.actor && !room->members.empty()) {
      room->host = room->members.front()->actor;
      Message hostChanged;
      hostChanged.type = MessageType::HostChanged;
      hostChanged.actor = room->host;
      sendToRoom(*room, hostChanged, nullptr);
    }
    Message left;
    left.type = MessageType::PlayerLeft;
    left.actor = p.actor;
    sendToRoom(*room, left, nullptr);
    p.room = nullptr;
    p.actor = 0;
    p.properties.clear();
    if (room->members.empty()) {
      if (options.lobby && room->open) options.lobby->release(room->name, here);
      rooms.remove_if([room](const Room& r) { return &r == room; });
      roomCount = rooms.size();
    } else {
      if (room->members.size() == 1) room->aloneSince = clockNow();
      advertise(*room);
    }
  }

  // Rooms in which a player at `address` is.
  std::size_t roomsAt(std::uint32_t address) const {
    return static_cast<std::size_t>(std::count_if(rooms.begin(), rooms.end(), [&](const Room& r) {
      return std::any_of(r.members.begin(), r.members.end(),
                         [&](const Peer* m) { return m->address == address; });
    }));
  }
  // Takes one creation from the address's bucket; false when it is empty, with the
  // seconds until the next one in `wait`.
  bool takeCreation(std::uint32_t address, double& wait) {
    const auto t = clockNow();
    auto [it, fresh] = creations.try_emplace(address, CreationBucket{options.roomCreateBurst, t});
    CreationBucket& b = it->second;
    if (!fresh)
      b.tokens =
          std::min(options.roomCreateBurst,
                   b.tokens + std::chrono::duration<double>(t - b.refilled).count() * options.roomCreateRate);
    b.refilled = t;
    if (b.tokens < 1) {
      wait = options.roomCreateRate > 0 ? (1 - b.tokens) / options.roomCreateRate : 0;
      return false;
    }
    b.tokens -= 1;
    return true;
  }
  // Once a second: closes the rooms that have held one player alone too long, and forgets
  // the addresses whose bucket has filled again.
  void sweep() {
    const auto t = clockNow();
    if (t < nextSweep) return;
    nextSweep = t + std::chrono::seconds(1);
    for (auto it = creations.begin(); it != creations.end();) {
      const double since = std::chrono::duration<double>(t - it->second.refilled).count();
      if (it->second.tokens + since * options.roomCreateRate >= options.roomCreateBurst)
        it = creations.erase(it);
      else
        ++it;
    }
    if (options.loneRoomSeconds <= 0) return;
    const auto longest =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.loneRoomSeconds));
    std::vector<Peer*> alone;
    for (const Room& r : rooms)
      if (r.members.size() == 1 && r.aloneSince != Clock::time_point::max() && t - r.aloneSince >= longest)
        alone.push_back(r.members.front());
    for (Peer* p : alone) {
      ++loneRoomsClosed;
      log("room server: closing the room '" + p->room->name + "', which peer " + std::to_string(p->id) +
          " had to himself for " + std::to_string(static_cast<long>(options.loneRoomSeconds)) + " s");
      leaveRoom(*p);
      Message l;
      l.type = MessageType::LeftRoom;
      sendTo(*p, l);
    }
  }

  // --- 4. One message ------------------------------------------------------------------
  bool takeToken(Peer& p) {
    const auto t = clockNow();
    p.tokens = std::min(options.rateBurst,
                        p.tokens + std::chrono::duration<double>(t - p.refilled).count() * options.rateLimit);
    p.refilled = t;
    if (p.tokens < 1) return false;
    p.tokens -= 1;
    return true;
  }

  // Every message a peer sends: the rate limit, the wire version of a first message, the
  // decoding, the kinds a client may send and the greeting, then the kind's own handler.
  void receive(Peer& p, std::span<const std::uint8_t> bytes) {
    ++messagesIn;
    if (!takeToken(p)) {
      ++rateLimited;
      return;
    }
    if (!p.greeted && !bytes.empty() && bytes[0] != kWireVersion) {
      ++malformed;
      log("room server: peer " + std::to_string(p.id) + " speaks wire version " + std::to_string(bytes[0]) +
          ", this server " + std::to_string(kWireVersion));
      host->disconnect(p.id, DisconnectCode::WrongVersion);
      return;
    }
    DecodeResult d = decode(bytes);
    if (!d.message) {
      strike(p, d.error);
      return;
    }
    Message& m = *d.message;
    if (!isClientMessage(m.type)) {
      strike(p, std::string("a client may not send '") + messageTypeName(m.type) + "'");
      return;
    }
    if (!p.greeted && m.type != MessageType::Hello) {
      refuse(p, m.type, "say hello first");
      return;
    }
    switch (m.type) {
      // One handler per kind a client sends, named after it: a kind without one does not
      // compile. Server kinds were struck above.
#define STUNTLINE_NET_HANDLER(type, number, logName) \
  case MessageType::type:                            \
    return on##type(p, m, bytes);
      STUNTLINE_NET_CLIENT_MESSAGES(STUNTLINE_NET_HANDLER)
#undef STUNTLINE_NET_HANDLER
      default:
        return;
    }
  }

  // The handlers. Each takes the sender, the decoded message and its bytes (relayed as
  // they came), checks what its kind needs and acts; a request that fails a check is
  // refused with the reason, or answered with the kind's own failure message.
  using Bytes = std::span<const std::uint8_t>;

  // An answer with no body: LobbyJoined, RandomJoinFailed, LeftRoom.
  void answer(Peer& p, MessageType type) {
    Message a;
    a.type = type;
    sendTo(p, a);
  }

  // A request that acts in a room: refused when the sender is in none.
  bool inRoom(Peer& p, MessageType type) {
    if (p.room) return true;
    refuse(p, type, "not in a room");
    return false;
  }

  void onHello(Peer& p, Message& m, Bytes) {
    p.greeted = true;
    p.nick = m.name;
    Message w;
    w.type = MessageType::Welcome;
    w.time = now();
    sendTo(p, w);
  }

  void onSetNick(Peer& p, Message& m, Bytes) {
    p.nick = m.name;
    if (!p.room) return;
    Message n;
    n.type = MessageType::NickChanged;
    n.actor = p.actor;
    n.name = p.nick;
    sendToRoom(*p.room, n, nullptr);
  }

  void onJoinLobby(Peer& p, Message& m, Bytes) {
    if (p.room) return refuse(p, m.type, "leave the room first");
    p.inLobby = true;
    answer(p, MessageType::LobbyJoined);
  }

  void onCreateRoom(Peer& p, Message& m, Bytes) {
    Message f;
    f.type = MessageType::CreateFailed;
    if (p.room)
      f.reason = "already in a room";
    else if (openRoomNamed(m.name))
      f.reason = "an open room is already named '" + m.name + "'";
    if (f.reason.empty() && options.lobby && options.balanceRooms && m.open) {
      // A new room goes to a shard that holds fewer; the name is taken there.
      if (auto better = options.lobby->lessLoaded(here)) return redirect(p, *better);
    }
    double wait = 0;
    if (f.reason.empty() && roomsAt(p.address) >= options.maxRoomsPerAddress) {
      ++roomsRefusedForAddress;
      f.reason = "the players at this address are in " + std::to_string(options.maxRoomsPerAddress) +
                 " rooms, the most one address may be in";
    } else if (f.reason.empty() && !takeCreation(p.address, wait)) {
      ++roomsRefusedForAddress;
      f.reason = "rooms are made too fast from this address; try again in " +
                 std::to_string(static_cast<long>(std::ceil(wait))) + " s";
    }
    if (f.reason.empty() && rooms.size() >= options.maxRooms) f.reason = "the server holds its most rooms";
    if (f.reason.empty() && options.lobby && m.open) {
      const Lobby::Claim claim = options.lobby->claim(m.name, here);
      if (claim == Lobby::Claim::Taken) f.reason = "an open room is already named '" + m.name + "'";
      if (claim == Lobby::Claim::Unreachable) f.reason = "the lobby cannot be reached; try again";
    }
    f.reason = clipText(f.reason, WireLimits::kMaxReasonBytes);
    if (!f.reason.empty()) return sendTo(p, f);
    Room& room = rooms.emplace_back();
    roomCount = rooms.size();
    room.name = m.name;
    room.maxPlayers = m.maxPlayers;
    room.visible = m.visible;
    room.open = m.open;
    Message c;
    c.type = MessageType::RoomCreated;
    c.name = room.name;
    sendTo(p, c);
    enterRoom(p, room);
  }

  void onJoinRandom(Peer& p, Message& m, Bytes) {
    if (p.room) return refuse(p, m.type, "already in a room");
    for (auto& r : rooms)
      if (r.open && r.visible && r.members.size() < r.maxPlayers) return enterRoom(p, r);
    if (options.lobby)
      if (auto elsewhere = options.lobby->findJoinable(here)) return redirect(p, elsewhere->place);
    answer(p, MessageType::RandomJoinFailed);
  }

  void onJoinNamed(Peer& p, Message& m, Bytes) {
    Message f;
    f.type = MessageType::JoinFailed;
    Room* r = roomNamed(m.name);
    // A room this shard does not hold may be held by another; when the lobby cannot be
    // asked, that is what the player hears, not that there is no such room.
    bool unknown = false;
    if (!p.room && !r && options.lobby) {
      const RoomLookup found = options.lobby->lookup(m.name);
      if (found.outcome == RoomLookup::Outcome::Found && !(found.place == here))
        return redirect(p, found.place);
      unknown = found.outcome == RoomLookup::Outcome::Unreachable;
    }
    if (p.room)
      f.reason = "already in a room";
    else if (unknown)
      f.reason = "the lobby cannot be reached; try again";
    else if (!r)
      f.reason = "no room named '" + m.name + "'";
    else if (!r->open)
      f.reason = "the room '" + m.name + "' is closed";
    else if (r->members.size() >= r->maxPlayers)
      f.reason = "the room '" + m.name + "' is full";
    f.reason = clipText(f.reason, WireLimits::kMaxReasonBytes);
    if (!f.reason.empty()) return sendTo(p, f);
    enterRoom(p, *r);
  }

  void onLeaveRoom(Peer& p, Message& m, Bytes) {
    if (!inRoom(p, m.type)) return;
    leaveRoom(p);
    answer(p, MessageType::LeftRoom);
  }

  void onSetProperties(Peer& p, Message& m, Bytes) {
    if (!inRoom(p, m.type)) return;
    Peer* target = memberWithActor(*p.room, m.actor);
    if (!target) return refuse(p, m.type, "no player " + std::to_string(m.actor) + " in the room");
    if (target != &p && p.room->host != p.actor)
      return refuse(p, m.type,
                    "only player " + std::to_string(m.actor) + " or the room host sets its properties");
    PropertyTable merged = target->properties;
    mergeProperties(merged, m.properties);
    // Every player's table travels in the RoomJoined of each later joiner, so a room holds
    // no more than lets that message fit.
    if (merged.size() > WireLimits::kMaxProperties)
      return refuse(p, m.type,
                    "a player holds at most " + std::to_string(WireLimits::kMaxProperties) + " properties");
    if (const std::size_t bytes = propertiesWireBytes(merged),
        most = maxPlayerPropertyBytes(p.room->maxPlayers);
        bytes > most)
      return refuse(p, m.type,
                    "the properties would take " + std::to_string(bytes) + " bytes; a player of this room " +
                        "holds at most " + std::to_string(most));
    target->properties = std::move(merged);
    Message c;
    c.type = MessageType::PropertiesChanged;
    c.actor = target->actor;
    c.properties = std::move(m.properties);
    sendToRoom(*p.room, c, nullptr);
  }

  void onRemoteCall(Peer& p, Message& m, Bytes bytes) {
    if (!inRoom(p, m.type)) return;
    if (m.identity < 1 || (m.identity >= kIdentitiesPerActor && !p.room->owner.contains(m.identity)))
      return refuse(p, m.type, "no identity " + std::to_string(m.identity) + " in the room");
    relay(*p.room, p, MessageType::RemoteCallRelay, bytes, Delivery::Reliable);
  }

  void onInstantiate(Peer& p, Message& m, Bytes bytes) {
    if (!inRoom(p, m.type)) return;
    Room& room = *p.room;
    // In 64 bits: an identity far from the sender's own range must not wrap into it.
    const std::int64_t n = std::int64_t{m.identity} - std::int64_t{p.actor} * kIdentitiesPerActor;
    if (n < 1 || n + m.count - 1 >= kIdentitiesPerActor)
      return refuse(
          p, m.type,
          "identity " + std::to_string(m.identity) + " is not one of actor " + std::to_string(p.actor));
    for (int i = 0; i < m.count; ++i)
      if (room.owner.contains(m.identity + i))
        return refuse(p, m.type, "identity " + std::to_string(m.identity + i) + " is taken");
    const auto owned = std::count_if(room.objects.begin(), room.objects.end(),
                                     [&](const auto& o) { return o.second.owner == p.actor; });
    if (static_cast<std::size_t>(owned) >= options.maxObjectsPerPlayer)
      return refuse(p, m.type, "too many objects");
    RoomObject& o = room.objects[m.identity];
    o = {p.actor, m.identity, m.count, m.name, m.position, m.rotation};
    for (int i = 0; i < m.count; ++i) room.owner[m.identity + i] = m.identity;
    relay(room, p, MessageType::Instantiated, bytes, Delivery::Reliable);
  }

  void onDestroy(Peer& p, Message& m, Bytes) {
    if (!inRoom(p, m.type)) return;
    Room& room = *p.room;
    auto it = room.owner.find(m.identity);
    if (it == room.owner.end())
      return refuse(p, m.type, "no object with identity " + std::to_string(m.identity));
    const std::int32_t first = it->second;
    RoomObject& o = room.objects.at(first);
    if (o.owner != p.actor)
      return refuse(p, m.type, "only its owner destroys identity " + std::to_string(m.identity));
    for (int i = 0; i < o.count; ++i) room.owner.erase(first + i);
    room.objects.erase(first);
    Message gone;
    gone.type = MessageType::Destroyed;
    gone.identity = first;
    sendToRoom(room, gone, &p);
  }

  // A state stream, tagged or compact, passes on only from the identity's owner (the room
  // host for scene identities), sequenced: a newer state makes an older one not worth
  // delivering.
  void stream(Peer& p, const Message& m, Bytes bytes, MessageType relayType) {
    if (!inRoom(p, m.type)) return;
    Room& room = *p.room;
    bool mayStream = false;
    if (m.identity >= 1 && m.identity < kIdentitiesPerActor) {
      mayStream = room.host == p.actor;
    } else if (auto it = room.owner.find(m.identity); it != room.owner.end()) {
      mayStream = room.objects.at(it->second).owner == p.actor;
    }
    if (!mayStream) return refuse(p, m.type, "only the owner streams identity " + std::to_string(m.identity));
    relay(room, p, relayType, bytes, Delivery::Sequenced);
  }
  void onState(Peer& p, Message& m, Bytes bytes) { stream(p, m, bytes, MessageType::StateRelay); }
  // A compact state the game's check refuses is as broken as one that does not decode.
  void onBikeState(Peer& p, Message& m, Bytes bytes) {
    if (options.checkPackedState)
      if (auto why = options.checkPackedState(m.packed))
        return strike(p, std::string(messageTypeName(m.type)) + ": " + *why);
    stream(p, m, bytes, MessageType::BikeStateRelay);
  }

  void onClockRequest(Peer& p, Message& m, Bytes) {
    Message c;
    c.type = MessageType::ClockReply;
    c.time = m.time;
    c.serverTime = now();
    sendTo(p, c, Delivery::Unreliable);
  }

  // --- 5. Events, figures --------------------------------------------------------------
  void handle(const NetEndpoint::Event& e) {
    switch (e.kind) {
      case NetEndpoint::Event::Kind::Connected: {
        Peer& p = peers[e.peer];
        p.id = e.peer;
        p.address = host->peerAddress(e.peer);
        p.tokens = options.rateBurst;
        p.refilled = clockNow();
        peerCount = peers.size();
        break;
      }
      case NetEndpoint::Event::Kind::Disconnected: {
        auto it = peers.find(e.peer);
        if (it == peers.end()) return;
        leaveRoom(it->second);
        peers.erase(it);
        peerCount = peers.size();
        break;
      }
      case NetEndpoint::Event::Kind::Received: {
        auto it = peers.find(e.peer);
        if (it != peers.end()) receive(it->second, e.data);
        break;
      }
    }
  }

  // Copies the host's datagram counts where other threads read them.
  void takeDatagramCounts() {
    const DatagramFigures d = host->datagrams();
    datagramsIn = d.received, datagramsOut = d.sent, cutDatagrams = d.cut,
    refusedConnects = d.refusedConnects, roundMarkers = d.markers;
  }

  ServerStats snapshot() const {
    ServerStats s;
    s.peers = peerCount;
    s.rooms = roomCount;
    s.messagesIn = messagesIn;
    s.messagesOut = messagesOut;
    s.malformed = malformed;
    s.refused = refused;
    s.rateLimited = rateLimited;
    s.disconnectedForAbuse = kicked;
    s.roomsRefusedForAddress = roomsRefusedForAddress;
    s.loneRoomsClosed = loneRoomsClosed;
    s.datagramsIn = datagramsIn;
    s.datagramsOut = datagramsOut;
    s.cutDatagrams = cutDatagrams;
    s.roundMarkers = roundMarkers;
    s.refusedConnects = refusedConnects;
    return s;
  }

  void figures() {
    const auto t = clockNow();
    if (t < nextFigures) return;
    nextFigures = t + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(options.figuresIntervalSeconds));
    const ServerStats now = snapshot();
    auto since = [](std::uint64_t a, std::uint64_t b) { return static_cast<unsigned long long>(a - b); };
    char line[512];
    std::snprintf(line, sizeof line,
                  "room server: peers %zu, rooms %zu, messages in %llu, out %llu, dropped %llu (broken %llu, "
                  "refused %llu, over the rate %llu, cut datagrams %llu, refused connections %llu), "
                  "datagrams in %llu, out %llu",
                  peers.size(), rooms.size(), since(now.messagesIn, last.messagesIn),
                  since(now.messagesOut, last.messagesOut), since(now.dropped(), last.dropped()),
                  since(now.malformed, last.malformed), since(now.refused, last.refused),
                  since(now.rateLimited, last.rateLimited), since(now.cutDatagrams, last.cutDatagrams),
                  since(now.refusedConnects, last.refusedConnects), since(now.datagramsIn, last.datagramsIn),
                  since(now.datagramsOut, last.datagramsOut));
    last = now;
    log(line);
  }
};

// --- 6. Server -------------------------------------------------------------------------

RoomServer::RoomServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
RoomServer::~RoomServer() = default;

std::unique_ptr<RoomServer> RoomServer::create(ServerOptions options, std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (!options.clock) options.clock = realTime();
  if (!options.transport) options.transport = udpTransport();
  const ListenLimits limits{options.maxPeersPerAddress, options.maxHalfOpen, options.handshakeTimeoutMs};
  impl->host = options.transport->listen(options.bindAddress, options.port, options.maxPeers, error, limits);
  if (!impl->host) return nullptr;
  impl->options = std::move(options);
  impl->start = impl->clockNow();
  impl->here = {impl->options.publicAddress, impl->host->port()};
  if (impl->options.lobby) impl->options.lobby->addPlace(impl->here);
  impl->nextFigures =
      impl->clockNow() + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(impl->options.figuresIntervalSeconds));
  return std::unique_ptr<RoomServer>(new RoomServer(std::move(impl)));
}

std::uint16_t RoomServer::port() const { return impl_->host->port(); }

void RoomServer::poll(int timeoutMs) {
  // Everything waiting is taken in and handled before anything is sent; the one flush
  // then carries each peer's acknowledgements together with its relays.
  impl_->host->receiveRound(timeoutMs, [this](const NetEndpoint::Event& e) { impl_->handle(e); });
  impl_->sweep();
  impl_->host->flush();
  impl_->takeDatagramCounts();
  impl_->figures();
}

void RoomServer::run(const std::atomic<bool>& stop) {
  // Each round waits for the first datagram, handles everything that came, sends the
  // answers and then lets the rest of the round pass, so that one datagram to a peer
  // carries what arrived for it meanwhile instead of a datagram per message.
  const auto round = std::chrono::microseconds(impl_->options.roundMicroseconds);
  while (!stop.load(std::memory_order_relaxed)) {
    const auto roundStart = impl_->clockNow();
    poll(1);
    impl_->options.clock->waitUntil(roundStart + round);
  }
  shutDown();
  // A moment for the goodbyes to leave.
  const auto until = impl_->clockNow() + std::chrono::milliseconds(200);
  while (impl_->clockNow() < until && impl_->host->connectedPeers() > 0) poll(10);
  impl_->host->flush();
}

void RoomServer::shutDown() {
  // The lobby hears at once that this shard's rooms are gone.
  if (impl_->options.lobby)
    for (const Room& r : impl_->rooms)
      if (r.open) impl_->options.lobby->release(r.name, impl_->here);
  for (auto& [id, p] : impl_->peers) impl_->host->disconnect(id, DisconnectCode::ShuttingDown);
}

double RoomServer::clock() const { return impl_->now(); }

ServerStats RoomServer::stats() const { return impl_->snapshot(); }

}  // namespace stuntline::net
