// The game's side of the room service: one connection to a room server (or a room of
// one when offline), the lobby and room actions, network identities, remote calls,
// network-instantiated objects, state streams and the room clock.
//
// Sections, in order:
//   1. Helpers and names       delivery per kind, value limits, cause and event names, construction
//   2. Connection              connect, disconnect, offline mode
//   3. Lobby and rooms         create, join, leave, nick names, player properties
//   4. Identities and objects  the identity registry, remote calls, instantiate, destroy
//   5. Streams and clock       state streams out and in, the room clock, scene loads
//   6. Outbox and events       queued sends, room events handed to the components
//   7. Messages in             polling the host, the local-server fallback, each kind
//   8. Network phase           the frame's step: events, polling, clock, streams, sending
#include "platform/net/NetworkService.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/SceneObject.hpp"
#include "platform/net/EmbeddedServer.hpp"
#include "platform/net/Messages.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/RemoteCall.hpp"
#include "platform/net/StatePacker.hpp"
#include "platform/net/StateStream.hpp"
#include "platform/net/Transport.hpp"
#include "platform/scene/Content.hpp"
#include "platform/scene/SceneManager.hpp"

namespace stuntline::net {

// --- 1. Helpers and names --------------------------------------------------------------

namespace {

// The thousands of an identity number name its owner, so dividing by this gives the actor back:
// 3007 / 1000 is actor 3. clearRoom() relies on it, and instantiate() refuses a number that could
// run over into the next actor's thousand.
constexpr std::int32_t kIdentitiesPerActor = 1000;
// The window from which onReceived() picks the reply with the shortest round trip. As old samples
// fall out, the offset keeps following the server's clock instead of holding on to one lucky early
// reply.
constexpr std::size_t kClockSamples = 8;

// Connecting: the tries, what one may take (the transport's handshake, then the server's
// welcome), and the wait before the next, doubled after each. All tries and waits come
// to about 25 s; on a line that loses a third of its datagrams the first or second try
// gets through.
constexpr int kConnectTries = 5;
// Given to the transport as its own timeout. startConnecting() adds a second to it for the
// backstop, so a try of 3000 ms is cut off here after 4 s.
constexpr std::uint32_t kTryMs = 3000;
// Counted from the transport's connection, not from the start of the try: pollHost() sets a new
// deadline when it sends Hello.
constexpr double kGreetingSeconds = 3;
constexpr double kFirstRetryWait = 0.5;

// The %g format leaves out trailing zeros, so the retry waits read as "0.5 s" and "4 s".
std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", s);
  return text;
}

// A state is soon replaced by a newer one, so it need not arrive at any cost. A clock request that
// was sent again after a loss would count the loss as line delay and spoil the sample. A type not
// named here is Reliable, which is what a new kind of message gets unless it is added.
Delivery deliveryOf(MessageType t) {
  if (t == MessageType::State || t == MessageType::BikeState) return Delivery::Sequenced;
  if (t == MessageType::ClockRequest) return Delivery::Unreliable;
  return Delivery::Reliable;
}

// Writes to why only when it returns false. remoteCall() depends on that: it ignores the result
// and takes an empty why to mean that the values fit.
bool valuesFit(const std::vector<NetValue>& values, std::string* why) {
  if (values.size() > WireLimits::kMaxValues) {
    *why = std::to_string(values.size()) + " values; at most " + std::to_string(WireLimits::kMaxValues);
    return false;
  }
  // The limit is on bytes, not characters, so text outside ASCII reaches it sooner. Values that
  // are not strings have no size to check.
  for (const auto& v : values)
    if (const auto* s = std::get_if<std::string>(&v); s && s->size() > WireLimits::kMaxStringValueBytes) {
      *why = "a string of " + std::to_string(s->size()) + " bytes; at most " +
             std::to_string(WireLimits::kMaxStringValueBytes);
      return false;
    }
  return true;
}

// Walks depth first, an object's own components before its children's. It gathers handles rather
// than pointers because a receiver called early may destroy one that comes later in the list;
// emit() looks each handle up again.
void collectReceivers(SceneObject& o, std::vector<Handle<Component>>& out) {
  for (const auto& c : o.components())
    if (c->isLive() && dynamic_cast<RoomEventReceiver*>(c.get())) out.push_back(c->handle());
  for (const auto& ch : o.children()) collectReceivers(*ch, out);
}

}  // namespace

// The words go into the log line that dropConnection() writes. The switch has no default, so a
// compiler can warn when a new cause is left out; a value outside the enum falls through to
// "unknown".
const char* causeName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::ClientLeft:
      return "left";
    case DisconnectCause::ConnectFailed:
      return "nothing answered";
    case DisconnectCause::TimedOut:
      return "timed out";
    case DisconnectCause::ServerClosed:
      return "server closed the connection";
    case DisconnectCause::Refused:
      return "server refused this game";
    case DisconnectCause::WrongVersion:
      return "server speaks another version";
    case DisconnectCause::Dropped:
      return "the server had dropped this game";
  }
  return "unknown";
}

// Without a default for the same reason as causeName(). handle() uses these words to log a failed
// create or join.
const char* eventName(RoomEvent::Kind kind) {
  using K = RoomEvent::Kind;
  switch (kind) {
    case K::Connected:
      return "connected";
    case K::LobbyJoined:
      return "lobby joined";
    case K::RoomCreated:
      return "room created";
    case K::RoomJoined:
      return "room joined";
    case K::CreateRoomFailed:
      return "create room failed";
    case K::JoinRoomFailed:
      return "join room failed";
    case K::RandomJoinFailed:
      return "random join failed";
    case K::PlayerEntered:
      return "player entered";
    case K::PlayerLeft:
      return "player left";
    case K::HostChanged:
      return "host changed";
    case K::PropertiesChanged:
      return "properties changed";
    case K::Disconnected:
      return "disconnected";
    case K::RoomClosed:
      return "room closed";
    case K::ConnectRetry:
      return "connect retry";
  }
  return "unknown";
}

NetworkService::NetworkService(Engine& engine, Content& content, SceneManager* scenes,
                               ConnectionSettings settings, NetworkLinks links)
    : engine_(engine),
      content_(content),
      scenes_(scenes),
      settings_(std::move(settings)),
      links_(std::move(links)) {
  // Each link is filled in on its own, so a caller may give just a clock and still connect over
  // UDP.
  if (!links_.clock) links_.clock = realTime();
  if (!links_.transport) links_.transport = udpTransport();
}

// Defined here because held_ owns its messages through unique_ptr, and deleting them needs Message
// to be a complete type, as it is in this file.
NetworkService::~NetworkService() = default;

// The base of the deadlines here (tryEnds_, retryAt_, lastHeard_) and of the online room clock.
// Since it reads the linked clock, retries and timeouts follow a stepped clock too. Compare such a
// deadline with this, not with the engine's time.
double NetworkService::steadyNow() const { return links_.clock->seconds(); }

// --- 2. Connection ---------------------------------------------------------------------

void NetworkService::connect() {
  if (offline_) {
    engine_.log().write("room service: connect ignored, offline mode is on");
    return;
  }
  // Waiting for a retry is not Idle either, so a second call in the middle of the tries changes
  // nothing and does not start the count again.
  if (state_ != State::Idle) return;
  triedLocalServer_ = false;
  tries_ = 0;
  // Port 0: the game's own server on a free port, and no look for another.
  if (settings_.port == 0 && settings_.isLocal() && settings_.localServer && !embedded_) {
    triedLocalServer_ = true;
    if (!startLocalServer()) {
      dropConnection(DisconnectCause::ConnectFailed, "no room server could be started here");
      return;
    }
    // Port 0 is replaced by the port that was really bound. startConnecting() and the later log
    // lines read it from settings_, and connecting to port 0 would reach nothing.
    settings_.port = embedded_->port();
    engine_.log().write("room service: started a room server in this game on port " +
                        std::to_string(settings_.port));
    startConnecting(kTryMs, true);
    return;
  }
  // On this machine the game's own server starts at once, without first waiting for an
  // answer: binding the port is the question. When another server holds it already, the
  // game connects to that one, and starts its own later only if that one never answers.
  if (settings_.isLocal() && settings_.localServer) {
    triedLocalServer_ = startLocalServer();
    if (triedLocalServer_)
      engine_.log().write("room service: started a room server in this game at 127.0.0.1:" +
                          std::to_string(settings_.port));
  }
  startConnecting(kTryMs, true);
}

bool NetworkService::startLocalServer() {
  // The server gets the same clock and transport as this game. On a memory network it could not be
  // reached otherwise, and with a clock of its own its times would not move with the game's
  // frames.
  ServerOptions options;
  options.bindAddress = "127.0.0.1";
  options.port = settings_.port;
  options.clock = links_.clock;
  options.transport = links_.transport;
  // Read once, when the server starts. A packer given to setStatePacker() later does not reach a
  // server that is already running, so set it before connect().
  if (statePacker_) options.checkPackedState = packedStateCheck(statePacker_);
  // The server may log from another thread, so its lines are only parked here under the mutex;
  // drainServerLog() writes them to the engine's log during the network phase. The lambda holds
  // the mutex and the list themselves and not this service.
  options.log = [mutex = serverLogMutex_, lines = serverLog_](std::string_view line) {
    std::lock_guard lock(*mutex);
    lines->emplace_back(line);
  };
  std::string error;
  embedded_ = EmbeddedServer::start(std::move(options), &error);
  if (!embedded_) engine_.log().write("room service: could not start a room server here (" + error + ")");
  return embedded_ != nullptr;
}

void NetworkService::startConnecting(std::uint32_t timeoutMs, bool counts) {
  // Counted before anything can fail, so the first try is number 1. tryFailed() takes both the
  // length of the next wait and the end of the tries from this count.
  if (counts) ++tries_;
  std::string error;
  // Each try gets a new endpoint, which replaces the one before. A failure right here, such as an
  // address that cannot be used, is not tried again: it goes straight to dropConnection(), while a
  // try without an answer goes through tryFailed().
  host_ = links_.transport->client(1, &error);
  if (host_) peer_ = host_->connect(settings_.address, settings_.port, timeoutMs, &error);
  if (!host_ || !peer_) {
    engine_.log().write("room service: cannot connect to " + settings_.address + ":" +
                        std::to_string(settings_.port) + ": " + error);
    dropConnection(DisconnectCause::ConnectFailed, error);
    return;
  }
  state_ = State::Connecting;
  // The transport gives up on its own by then; this is the backstop.
  tryEnds_ = steadyNow() + timeoutMs / 1000.0 + 1;
}

// Ends the current try and either plans the next one or gives up. A move to another shard gets no
// second try, and its log line names endpoint_ because settings_ still holds the first server's
// address.
void NetworkService::tryFailed(const std::string& why) {
  if (host_ && peer_) host_->disconnectNow(peer_, DisconnectCode::Normal);
  host_.reset();
  peer_ = 0;
  const std::string where = moving_ ? endpoint_ : settings_.address + ":" + std::to_string(settings_.port);
  if (moving_ || tries_ >= kConnectTries) {
    const std::string tries = moving_ ? "" : " after " + std::to_string(tries_) + " tries";
    engine_.log().write("room service: giving up on " + where + tries + ": " + why);
    dropConnection(DisconnectCause::ConnectFailed, why + tries);
    return;
  }
  // Doubles with the tries made: 0.5 s after the first, then 1, 2 and 4 s. The fifth failure has
  // already returned above, so the waits add up to 7.5 s at most.
  const double wait = kFirstRetryWait * static_cast<double>(1 << std::max(0, tries_ - 1));
  state_ = State::Waiting;
  retryAt_ = steadyNow() + wait;
  RoomEvent e{RoomEvent::Kind::ConnectRetry};
  e.reason = why + " (try " + std::to_string(tries_) + " of " + std::to_string(kConnectTries) +
             "); trying again in " + seconds(wait);
  engine_.log().write("room service: " + where + ": " + e.reason);
  // Queued, not emitted: checkTry() runs after the local events of this phase were handed out, so
  // the components hear of the retry at the start of the next phase.
  localEvents_.push_back(std::move(e));
}

// Called once in each network phase, after polling, so an answer that came in this frame counts
// before its deadline is looked at. It starts a planned try when its wait is over and ends one
// that has run out of time.
void NetworkService::checkTry() {
  const double now = steadyNow();
  if (state_ == State::Waiting && now >= retryAt_) return startConnecting(kTryMs, true);
  if ((state_ == State::Connecting || state_ == State::Greeting) && now >= tryEnds_)
    tryFailed(state_ == State::Connecting ? "no answer" : "no welcome from the server");
}

// Also ends a wait between tries, when there is no endpoint to close. With the cause ClientLeft,
// dropConnection() removes this game's own objects along with the others'.
void NetworkService::disconnect() {
  if (state_ == State::Idle) return;
  if (host_) host_->disconnectNow(peer_, DisconnectCode::Normal);
  dropConnection(DisconnectCause::ClientLeft);
}

void NetworkService::dropConnection(DisconnectCause cause, std::string reason) {
  // Read before the resets below, as it decides whether a Disconnected event is due. The endpoint
  // counts as well as the state: in a first try that fails inside startConnecting(), host_ can
  // exist while state_ is still Idle.
  const bool wasActive = state_ != State::Idle || host_;
  moving_ = false;
  roomRequest_.reset();
  host_.reset();
  peer_ = 0;
  state_ = State::Idle;
  inLobby_ = false;
  outbox_.clear();
  // A connection lost under the game leaves this game's own objects where they are (a
  // rider rides on to the end of his run); the others' copies go, as nothing moves them
  // any more.
  if (room_) clearRoom(cause != DisconnectCause::ClientLeft);
  if (!wasActive) return;
  RoomEvent e{RoomEvent::Kind::Disconnected};
  e.cause = cause;
  e.reason = std::move(reason);
  engine_.log().write(std::string("room service: disconnected (") + causeName(cause) + ")" +
                      (e.reason.empty() ? "" : ": " + e.reason));
  // The event is queued after everything is back to Idle, so a receiver that answers it with
  // connect() is not turned away by the state check there.
  localEvents_.push_back(std::move(e));
}

// Going offline closes a connection without a Disconnected event, since the game asked for it, and
// takes this game's own objects away too. Afterwards the game stands in a room of one, so code
// that needs a room works without a server.
void NetworkService::setOfflineMode(bool on) {
  if (on == offline_) return;
  if (on) {
    if (state_ != State::Idle) {
      if (host_) host_->disconnectNow(peer_, DisconnectCode::Normal);
      host_.reset();
      peer_ = 0;
      state_ = State::Idle;
      inLobby_ = false;
      if (room_) clearRoom();
    }
    offline_ = true;
    // time() never runs backwards. With the online value left in lastTime_, the offline clock
    // would stand still until the game's own time had passed it.
    lastTime_ = 0;  // the offline room's clock starts anew
    localActor_ = 1;
    // This game is actor 1 and also the host of the room, whose options allow one player. The
    // actor here must match localActor_, or player lookups for this game would find nobody.
    room_ = RoomInfo{"offline room", {1, true, true}, {{1, nick_, {}, true}}, 1};
    nextObjectNumber_ = 1;
  } else {
    clearRoom();
    offline_ = false;
    inLobby_ = false;
  }
}

// --- 3. Lobby and rooms ----------------------------------------------------------------

void NetworkService::joinLobby() {
  // The answer is queued even though it is known at once, so that, as online, it arrives in a
  // later step and not inside the call.
  if (offline_) {
    inLobby_ = true;
    localEvents_.push_back({RoomEvent::Kind::LobbyJoined});
    return;
  }
  Message m;
  m.type = MessageType::JoinLobby;
  send(m);
}

void NetworkService::createRoom(const std::string& name, RoomOptions options) {
  // A name that needs cleaning is accepted here in its cleaned form, as the room does not exist
  // yet. joinRoom() refuses such a name instead, because the cleaned one could belong to a
  // different room.
  const std::string clean = toPrintableName(name);
  if (clean.empty() || options.maxPlayers < 1 ||
      options.maxPlayers > static_cast<int>(WireLimits::kMaxRoomPlayers)) {
    RoomEvent e{RoomEvent::Kind::CreateRoomFailed};
    e.reason = clean.empty() ? "a room needs a printable name" : "a room holds 1 to 16 players";
    localEvents_.push_back(std::move(e));
    return;
  }
  if (offline_) {
    room_ = RoomInfo{clean, options, {{1, nick_, {}, true}}, 1};
    // Created comes before joined, the order handle() keeps online. Both are emitted in the next
    // network phase, when room_ is already filled in.
    localEvents_.push_back({RoomEvent::Kind::RoomCreated});
    localEvents_.push_back({RoomEvent::Kind::RoomJoined});
    return;
  }
  Message m;
  m.type = MessageType::CreateRoom;
  m.name = clean;
  // The cast loses nothing: the check above let through only 1 up to kMaxRoomPlayers.
  m.maxPlayers = static_cast<std::uint8_t>(options.maxPlayers);
  m.visible = options.visible;
  m.open = options.open;
  sendRoomRequest(m);
}

void NetworkService::joinRandomRoom() {
  if (offline_) {
    room_ = RoomInfo{"offline room", {1, true, true}, {{1, nick_, {}, true}}, 1};
    localEvents_.push_back({RoomEvent::Kind::RoomJoined});
    return;
  }
  Message m;
  m.type = MessageType::JoinRandom;
  sendRoomRequest(m);
}

void NetworkService::joinRoom(const std::string& name) {
  const std::string clean = toPrintableName(name);
  if (clean != name || clean.empty()) {
    RoomEvent e{RoomEvent::Kind::JoinRoomFailed};
    e.reason = "'" + name + "' is not a printable room name";
    localEvents_.push_back(std::move(e));
    return;
  }
  if (offline_) {
    room_ = RoomInfo{clean, {}, {{1, nick_, {}, true}}, 1};
    localEvents_.push_back({RoomEvent::Kind::RoomJoined});
    return;
  }
  Message m;
  m.type = MessageType::JoinNamed;
  m.name = clean;
  sendRoomRequest(m);
}

void NetworkService::sendRoomRequest(const Message& m) {
  // A copy is kept until the server answers with a joined room or a failure, because a redirect
  // means sending the same request again to another server. One request is remembered at a time; a
  // new one replaces it and starts the redirect count afresh.
  roomRequest_ = m;
  redirects_ = 0;
  send(m);
}

void NetworkService::followRedirect(const Message& m) {
  // The room asked for is held by another shard of the same lobby: this connection is
  // traded for one there, without a word to the game, and the request is sent again.
  constexpr int kMostRedirects = 3;
  // The count is raised only while a request is open, because the test stops at the first
  // condition. Three redirects in a row are followed and the fourth is ignored, so two servers
  // that point at each other cannot keep the game moving for ever.
  if (!roomRequest_ || ++redirects_ > kMostRedirects) {
    engine_.log().write("room service: ignored a redirect to " + m.address + ":" + std::to_string(m.port) +
                        (roomRequest_ ? " after " + std::to_string(kMostRedirects) + " in a row" : ""));
    return;
  }
  engine_.log().write("room service: the room is at " + m.address + ":" + std::to_string(m.port) +
                      "; moving there");
  std::string error;
  host_->disconnectNow(peer_, DisconnectCode::Normal);
  // What is queued was meant for the old server. The room request is not lost with it: it stays in
  // roomRequest_ and goes out when the new server sends its welcome.
  outbox_.clear();
  peer_ = host_->connect(m.address, m.port, 5000, &error);
  if (!peer_) {
    engine_.log().write("room service: cannot connect to " + m.address + ":" + std::to_string(m.port) + ": " +
                        error);
    dropConnection(DisconnectCause::ConnectFailed);
    return;
  }
  endpoint_ = m.address + ":" + std::to_string(m.port);
  // Tells the later steps that this connection is a move: the welcome then raises no Connected
  // event but joins the lobby again if needed and repeats the request. settings_ keeps the first
  // address, so a later connect() starts there again.
  moving_ = true;
  state_ = State::Connecting;
}

void NetworkService::leaveRoom() {
  if (!room_) return;
  if (!offline_) {
    Message m;
    m.type = MessageType::LeaveRoom;
    send(m);
  }
  // The room is let go at once, without waiting for the server. The LeftRoom that answers then
  // finds no room in handle() and is passed over.
  clearRoom();
}

// With keepOwn, objects whose number belongs to this actor stay in the scene: for actor 2, object
// 2004 stays and 3001 goes. A kept object is no longer in objects_, so destroy() will refuse it
// from then on.
void NetworkService::clearRoom(bool keepOwn) {
  for (auto& [first, object] : objects_)
    if (object.exists() && !(keepOwn && first / kIdentitiesPerActor == localActor_)) engine_.destroy(*object);
  objects_.clear();
  room_.reset();
  // Must come after the loop, which compares each owner with localActor_. Offline the game remains
  // actor 1; online it has no actor until it enters a room.
  localActor_ = offline_ ? 1 : 0;
  createdPending_ = false;
}

void NetworkService::setNickName(std::string nick) {
  nick_ = toPrintableName(nick);
  if (nick_ != nick) engine_.log().write("room service: nick name shortened to '" + nick_ + "'");
  // The game's own entry changes at once instead of waiting for the server. Outside a room there
  // is no entry to change. A name set before the transport connects needs no message, since Hello
  // carries nick_.
  if (Player* p = mutablePlayer(localActor_)) p->nick = nick_;
  if (state_ == State::Connected) {
    Message m;
    m.type = MessageType::SetNick;
    m.name = nick_;
    send(m);
  }
}

// The pointer leads into the room's player list. It is no longer valid once a player enters or
// leaves or the room goes, so use it at once or copy the Player.
const Player* NetworkService::player(std::int32_t actor) const {
  if (!room_) return nullptr;
  for (const auto& p : room_->players)
    if (p.actor == actor) return &p;
  return nullptr;
}

// Dropping const is allowed because the list belongs to this object, which is not const here. It
// saves a second copy of the search.
Player* NetworkService::mutablePlayer(std::int32_t actor) { return const_cast<Player*>(player(actor)); }

// Checks the whole change before anything is sent or merged, so a refused one leaves no part
// behind. Online the local table is not touched here: it changes when the server's
// PropertiesChanged arrives, for this game's own changes as well. Offline there is no server to
// answer, so the merge and the event are made on the spot.
void NetworkService::setPlayerProperties(std::int32_t actor, PropertyTable change) {
  auto refuse = [&](const std::string& why) {
    engine_.log().write("room service: property change for player " + std::to_string(actor) +
                        " refused: " + why);
  };
  if (!room_) return refuse("not in a room");
  if (!player(actor)) return refuse("no such player in the room");
  if (actor != localActor_ && !isHost()) return refuse("only the player or the room host sets them");
  if (change.empty() || change.size() > WireLimits::kMaxProperties)
    return refuse("a change holds 1 to " + std::to_string(WireLimits::kMaxProperties) + " keys");
  // The values are copied out so that valuesFit() can apply the same limits as for the arguments
  // of remote calls.
  std::vector<NetValue> values;
  for (const auto& [k, v] : change) {
    if (!isPrintableName(k)) return refuse("'" + k + "' is not a printable key");
    values.push_back(v);
  }
  std::string why;
  if (!valuesFit(values, &why)) return refuse(why);
  if (offline_) {
    Player* p = mutablePlayer(actor);
    mergeProperties(p->properties, change);
    RoomEvent e{RoomEvent::Kind::PropertiesChanged};
    // Copied after the merge, so the event shows the player with the new table, while changed
    // holds just the keys of this change.
    e.player = *p;
    e.changed = std::move(change);
    localEvents_.push_back(std::move(e));
    return;
  }
  Message m;
  m.type = MessageType::SetProperties;
  m.actor = actor;
  m.properties = std::move(change);
  send(m);
}

// --- 4. Identities and objects ---------------------------------------------------------

void NetworkService::registerIdentity(NetworkIdentity& identity) {
  // Called by build() once a new object's identities have their numbers. An identity without a
  // number is left out, since 0 means unassigned. For a number already in use the newest identity
  // wins, and the log names both objects.
  const std::int32_t n = identity.number();
  if (n <= 0) return;
  if (auto it = identities_.find(n);
      it != identities_.end() && it->second.exists() && !it->second.refersTo(&identity))
    engine_.log().write("room service: identity " + std::to_string(n) + " of '" + identity.object().path() +
                        "' replaces the one of '" + it->second->object().path() + "'");
  identities_[n] = identity.handleAs<NetworkIdentity>();
  identity.registered_ = true;
}

void NetworkService::unregisterIdentity(NetworkIdentity& identity) {
  // Removes the entry only if it is this identity's own or empty. If another identity has taken
  // over the number, the old one going away must not cut off its successor.
  auto it = identities_.find(identity.number());
  if (it != identities_.end() && (it->second.refersTo(&identity) || it->second.empty()))
    identities_.erase(it);
  identity.registered_ = false;
}

// Null both for an unknown number and for an identity that has since been destroyed, as the map
// holds handles. Messages can arrive late, so callers must expect null.
NetworkIdentity* NetworkService::identity(std::int32_t number) const {
  auto it = identities_.find(number);
  return it == identities_.end() ? nullptr : it->second.tryGet();
}

// Checks the call, queues it for the others and then runs it here. Queuing comes first because a
// handler may itself make remote calls: those then stand behind this one in the outbox, and the
// others get them in the order they were made.
void NetworkService::remoteCall(NetworkIdentity& identity, std::string_view name,
                                std::vector<NetValue> args) {
  std::string why;
  if (!isPrintableName(name))
    why = "the name is not a printable name of 1..32 characters";
  else if (identity.number() <= 0)
    why = "the identity has no number";
  else
    valuesFit(args, &why);
  if (!why.empty()) {
    engine_.log().write("room service: remote call '" + std::string(name) + "' on '" +
                        identity.object().path() + "' not sent: " + why);
    return;
  }
  // This game's own calls meet the same declarations as those from others, so a wrong call is
  // already dropped at the sender.
  if (!callFits(name, args, localActor_)) return;
  const std::int32_t number = identity.number();
  // Outside a room or offline nothing is sent, but the call still runs on the local object.
  if (room_ && !offline_ && state_ == State::Connected) {
    Message m;
    m.type = MessageType::RemoteCall;
    m.identity = number;
    m.name = std::string(name);
    m.values = args;
    send(m);
  }
  deliverCall(identity, name, std::move(args), localActor_, true);
}

// Tables add up. The first one also turns checking on: with no table callFits() lets any call
// through, and from then on a call that no table declares is dropped.
void NetworkService::declareCalls(RemoteCallTable table) { calls_.push_back(std::move(table)); }

void NetworkService::setStatePacker(std::shared_ptr<const StatePacker> packer) {
  // Consulted in three places: the check given to a local server when it starts, the packing in
  // streamStates() and the unpacking in deliverPacked(). Without a packer, states go out tagged,
  // and compact ones that arrive are dropped.
  statePacker_ = std::move(packer);
}

bool NetworkService::callFits(std::string_view name, const std::vector<NetValue>& args,
                              std::int32_t sender) const {
  if (calls_.empty()) return true;
  const FoundCall found = findCall(calls_, name);
  // No mismatch can mean two things, arguments that fit or a name that was not found, so the next
  // line asks for the signature as well. The log below uses the same difference to give the right
  // reason.
  const auto mismatch = found.signature ? argumentsMismatch(*found.signature, args) : std::nullopt;
  if (found.signature && !mismatch) return true;
  const std::string owner = found.table ? std::string(found.table->owner) : "room service";
  engine_.log().write(owner + ": dropped the remote call '" + std::string(name) + "' from player " +
                      std::to_string(sender) + ": " + (mismatch ? *mismatch : "no such call is declared"));
  return false;
}

void NetworkService::deliverCall(NetworkIdentity& identity, std::string_view name, std::vector<NetValue> args,
                                 std::int32_t sender, bool fromHere) {
  const RemoteArgs remoteArgs(std::move(args));
  const RemoteCallInfo info{sender, fromHere};
  // Gathered before the first handler runs, because a handler may add or destroy components while
  // the object's list is being walked. Each handle is looked up again just before its call.
  std::vector<Handle<Component>> targets;
  for (const auto& c : identity.object().components())
    if (!c->markedForDestroy() && dynamic_cast<RemoteCallReceiver*>(c.get())) targets.push_back(c->handle());
  // One receiver that knows the name is enough to avoid the log line, but the others are still
  // asked, so several components of an object can act on the same call.
  bool offered = false;
  for (auto& h : targets) {
    Component* c = h.tryGet();
    if (!c) continue;
    engine_.guarded(*c, "remote call", [&] {
      if (dynamic_cast<RemoteCallReceiver*>(c)->onRemoteCall(name, remoteArgs, info)) offered = true;
    });
  }
  if (!offered)
    engine_.log().write("room service: no component of '" + identity.object().path() +
                        "' offers the remote call '" + std::string(name) + "'");
}

Handle<SceneObject> NetworkService::build(std::string_view templateName, const Vec3& position,
                                          const Quat& rotation, std::int32_t owner, std::int32_t first,
                                          std::uint8_t* countOut) {
  Handle<SceneObject> made;
  {
    // Numbers and pose are in place before any creation hook of the new object runs.
    Engine::CreationBatch batch(engine_);
    made = content_.instantiate(templateName);
    made->transform().setPose(position, rotation);
    auto ids = made->getComponentsInChildren<NetworkIdentity>(true);
    // Checked before any number is given out. The object is discarded at once and nothing has
    // entered objects_ or identities_; both callers catch the error and log it.
    if (ids.size() > WireLimits::kMaxIdentitiesPerObject) {
      engine_.discardNow(*made);
      throw SceneLoadError("template '" + std::string(templateName) + "' has " + std::to_string(ids.size()) +
                           " network identities; at most " +
                           std::to_string(WireLimits::kMaxIdentitiesPerObject));
    }
    // Numbers run on from first in the order the identities are found, so games that build the
    // same template agree on them without sending each one. With first 2005 and three identities
    // these are 2005, 2006 and 2007.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      ids[i]->number_ = first + static_cast<std::int32_t>(i);
      ids[i]->owner_ = owner;
      registerIdentity(*ids[i]);
    }
    *countOut = static_cast<std::uint8_t>(std::max<std::size_t>(1, ids.size()));
  }
  objects_[first] = made;
  return made;
}

Handle<SceneObject> NetworkService::instantiate(std::string_view templateName, const Vec3& position,
                                                const Quat& rotation) {
  auto fail = [&](const std::string& why) {
    engine_.log().write("room service: network-instantiate of '" + std::string(templateName) +
                        "' failed: " + why);
    return Handle<SceneObject>{};
  };
  if (!room_) return fail("not in a room");
  if (templateName.empty() || templateName.size() > WireLimits::kMaxTemplateBytes)
    return fail("bad template name");
  // Leaves room for the largest object allowed before its template is even loaded, so that no
  // identity can spill into the next actor's thousand.
  if (nextObjectNumber_ + WireLimits::kMaxIdentitiesPerObject >= kIdentitiesPerActor)
    return fail("this player has used up its identity numbers in this room");
  // The server hands out actors whose identities fit; one that does not is refused here
  // rather than wrapped.
  const std::int64_t wide = std::int64_t{localActor_} * kIdentitiesPerActor + nextObjectNumber_;
  if (localActor_ < 1 || wide + kIdentitiesPerActor > std::numeric_limits<std::int32_t>::max())
    return fail("actor " + std::to_string(localActor_) + " has no identity numbers");
  // For example, actor 2 with nextObjectNumber_ at 5 gets 2005 as the object's first number.
  const auto first = static_cast<std::int32_t>(wide);
  std::uint8_t count = 1;
  Handle<SceneObject> made;
  try {
    // Built here before anything is sent. If the template cannot be loaded, no numbers are used up
    // and the other players hear nothing of it.
    made = build(templateName, position, rotation, localActor_, first, &count);
  } catch (const SceneLoadError& e) {
    return fail(e.what());
  }
  // The count is at least 1, even for a template without identities. objects_ is keyed by the
  // first number, so the next object must not get the same one.
  nextObjectNumber_ += count;
  if (!offline_ && state_ == State::Connected) {
    Message m;
    m.type = MessageType::Instantiate;
    m.name = std::string(templateName);
    m.identity = first;
    m.count = count;
    m.position = {position.x, position.y, position.z};
    m.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    send(m);
  }
  return made;
}

void NetworkService::destroy(SceneObject& object) {
  auto ids = object.getComponentsInChildren<NetworkIdentity>(true);
  // build() numbers from the front, so the first identity's number is the object's key in
  // objects_. Without identities the key is 0, which is not found; that is why ids.front() can be
  // used below the check.
  const std::int32_t first = ids.empty() ? 0 : ids.front()->number();
  auto it = objects_.find(first);
  // Comparing the object itself also turns away a child of a network object, which could carry a
  // known number without being the object that was instantiated.
  if (it == objects_.end() || !it->second.refersTo(&object)) {
    engine_.log().write("room service: network-destroy of '" + object.path() +
                        "' refused: not network-instantiated");
    return;
  }
  if (ids.front()->ownerActor() != localActor_) {
    engine_.log().write("room service: network-destroy of '" + object.path() + "' refused: owned by player " +
                        std::to_string(ids.front()->ownerActor()));
    return;
  }
  objects_.erase(it);
  engine_.destroy(object);
  if (!offline_ && state_ == State::Connected) {
    Message m;
    m.type = MessageType::Destroy;
    m.identity = first;
    send(m);
  }
}

// --- 5. Streams and clock --------------------------------------------------------------

void NetworkService::setSendRate(int perSecond) { sendRate_ = std::clamp(perSecond, 1, 240); }
// Apart from the send rate: this one sets how often states are put into the outbox, the other how
// often the outbox leaves. With streams at 20 and sends at 10 per second, about two states per
// identity would travel together.
void NetworkService::setStreamRate(int perSecond) { streamRate_ = std::clamp(perSecond, 1, 240); }

double NetworkService::time() const {
  // Offline the room is this game alone: its clock is the game's own unscaled clock, so a
  // headless run, whose frames go faster than the wall clock, counts down as it plays.
  const double now = offline_ ? engine_.time().unscaledTime() : steadyNow() + clockOffset_;
  // A better clock sample can move the offset back. The time then stands still until it has caught
  // up: if 12.40 was given out and the new reckoning says 12.35, the answer stays 12.40. lastTime_
  // changes in this const method, and a new connection or going offline sets it back to 0.
  const double t = std::max(lastTime_, now);
  lastTime_ = t;
  return t;
}

void NetworkService::loadScene(std::string_view name) {
  if (!scenes_) {
    engine_.log().write("room service: no scene manager to load '" + std::string(name) + "'");
    return;
  }
  auto op = scenes_->loadAsync(name);
  // From here on onReceived() puts room messages aside until the load is done, so that they do not
  // reach objects of the scene being left or miss those of the next. A load that failed at the
  // start holds nothing.
  if (!op->failed) holdOperation_ = std::move(op);
}

void NetworkService::streamStates() {
  // Only the identities this game controls are sent, and only while their object is active. The
  // streaming components of one object write into one shared stream, which becomes a single
  // message.
  for (auto& [number, handle] : identities_) {
    NetworkIdentity* id = handle.tryGet();
    if (!id || !id->isMine() || !id->object().activeInHierarchy()) continue;
    auto streamers = id->object().getComponents<Component>();
    StateStream stream;
    for (auto& h : streamers) {
      Component* c = h.tryGet();
      auto* s = c ? dynamic_cast<StateStreamer*>(c) : nullptr;
      if (!s || !c->enabled()) continue;
      engine_.guarded(*c, "state stream", [&] { s->onStateStream(stream); });
    }
    // An object whose components wrote nothing costs no message.
    if (stream.values().empty()) continue;
    Message m;
    m.identity = number;
    m.values = stream.takeValues();
    // A state the game packs (a racing bike's) travels in its compact fixed layout;
    // anything else tagged.
    m.type = MessageType::State;
    if (statePacker_)
      if (auto packed = statePacker_->pack(m.values)) {
        m.type = MessageType::BikeState;
        m.packed = *packed;
        // The message carries its state either as values or as packed bytes, not both.
        m.values.clear();
      }
    send(m);
  }
}

NetworkService::WireFigures NetworkService::wireFigures() const {
  // The figures are those of the current endpoint, so they begin again whenever a new try makes a
  // new one.
  if (!host_) return {};
  const DatagramFigures d = host_->datagrams();
  return {host_->bytesSent(), host_->bytesReceived(), d.sent, d.received};
}

void NetworkService::deliverState(std::int32_t number, std::vector<NetValue> values) {
  NetworkIdentity* id = identity(number);
  // A state for an object this game controls is ignored, since the local object is the source and
  // an echo would set it back.
  if (!id || id->isMine()) return;
  StateStream stream(std::move(values));
  for (auto& h : id->object().getComponents<Component>()) {
    Component* c = h.tryGet();
    auto* s = c ? dynamic_cast<StateStreamer*>(c) : nullptr;
    if (s) engine_.guarded(*c, "state stream", [&] { s->onStateStream(stream); });
  }
}

void NetworkService::deliverPacked(const Message& m) {
  const NetworkIdentity* id = identity(m.identity);
  // Tested before unpacking, though deliverState() tests it again, so a state for an object that
  // is not here, or is this game's own, costs no decoding and no log line.
  if (!id || id->isMine()) return;
  std::string why = "this game reads no compact states";
  auto values = statePacker_ ? statePacker_->unpack(m.packed, &why) : std::nullopt;
  if (!values) {
    engine_.log().write("room service: dropped a compact state for identity " + std::to_string(m.identity) +
                        " from player " + std::to_string(m.actor) + ": " + why);
    return;
  }
  deliverState(m.identity, std::move(*values));
}

void NetworkService::requestClock() {
  Message m;
  m.type = MessageType::ClockRequest;
  // The reply brings this time back, and onReceived() subtracts it to get the round trip. The
  // request goes past the outbox because time spent waiting there would be counted as delay on the
  // line.
  m.time = steadyNow();
  sendNow(m);
}

// --- 6. Outbox and events --------------------------------------------------------------

bool NetworkService::fits(const Message& m, const std::vector<std::uint8_t>& bytes) {
  // The size is known only after encoding, so both ways of sending encode first and ask here. A
  // message that is too long is logged and dropped whole, not cut.
  if (bytes.size() <= maxMessageBytes(m.type)) return true;
  engine_.log().write(std::string("room service: a ") + messageTypeName(m.type) + " of " +
                      std::to_string(bytes.size()) + " bytes not sent; at most " +
                      std::to_string(maxMessageBytes(m.type)) + " travel");
  return false;
}

void NetworkService::send(const Message& m) {
  if (!host_ || state_ == State::Idle) return;
  // Encoded now, so later changes to the objects it was made from do not alter it. Before the
  // welcome messages just collect, as sendDue() empties the outbox only when connected; between
  // tries there is no endpoint and they are dropped.
  auto bytes = encode(m);
  if (fits(m, bytes)) outbox_.emplace_back(std::move(bytes), static_cast<std::uint8_t>(deliveryOf(m.type)));
}

// Goes out ahead of whatever waits in the outbox. It serves the messages that must not wait for
// the send rate: Hello, clock requests, and the lobby and room requests after a move.
void NetworkService::sendNow(const Message& m) {
  if (!host_) return;
  const auto bytes = encode(m);
  if (!fits(m, bytes)) return;
  host_->send(peer_, bytes, deliveryOf(m.type));
  host_->flush();
}

void NetworkService::flushOutbox() {
  if (!host_ || outbox_.empty()) return;
  // Sent in the order queued and flushed once at the end, so an Instantiate leaves before the
  // calls and states made for the new object.
  for (auto& [bytes, delivery] : outbox_) host_->send(peer_, bytes, static_cast<Delivery>(delivery));
  outbox_.clear();
  host_->flush();
}

// Observers hear the event before any component. The receivers are gathered first and tested again
// one by one, because the reaction to an event, such as loading a scene, may end components
// further down the list.
void NetworkService::emit(RoomEvent event) {
  for (auto& o : observers_) o(event);
  std::vector<Handle<Component>> receivers;
  for (const auto& r : engine_.roots()) collectReceivers(*r, receivers);
  for (auto& h : receivers) {
    Component* c = h.tryGet();
    if (c && c->isLive())
      engine_.guarded(*c, "room event", [&] { dynamic_cast<RoomEventReceiver*>(c)->onRoomEvent(event); });
  }
}

// --- 7. Messages in --------------------------------------------------------------------

void NetworkService::pollHost() {
  struct Got {
    NetEndpoint::Event::Kind kind;
    std::uint32_t code;
    DecodeResult decoded;
  };
  // Two steps: the callback only decodes and stores, and the handling follows when receiveRound()
  // has returned. Handling may reset host_, which must not happen while its own method is still
  // running.
  std::vector<Got> got;
  host_->receiveRound(0, [&](const NetEndpoint::Event& e) {
    if (e.peer != peer_) return;
    Got g{e.kind, e.code, {}};
    if (e.kind == NetEndpoint::Event::Kind::Received) g.decoded = decode(e.data);
    got.push_back(std::move(g));
  });
  // Anything from the server counts as a sign of life, not just clock replies. checkSilence()
  // measures from here.
  if (!got.empty()) lastHeard_ = steadyNow();
  for (auto& g : got) {
    // An earlier event of the same round may have dropped the connection; what is left of the
    // round is then thrown away.
    if (!host_) return;
    switch (g.kind) {
      case NetEndpoint::Event::Kind::Connected: {
        // So far only the transports have met. The server must still accept Hello and answer with
        // Welcome, and until then the state is Greeting with a deadline of its own.
        state_ = State::Greeting;
        tryEnds_ = steadyNow() + kGreetingSeconds;
        Message hello;
        hello.type = MessageType::Hello;
        hello.name = nick_;
        sendNow(hello);
        break;
      }
      case NetEndpoint::Event::Kind::Disconnected: {
        if (state_ == State::Connecting && settings_.isLocal() && settings_.localServer &&
            !triedLocalServer_) {
          // Set before the attempt, so this fallback is used once per connect() whether the server
          // starts or not.
          triedLocalServer_ = true;
          engine_.log().write(startLocalServer() ? "room service: nothing answered at " + settings_.address +
                                                       ":" + std::to_string(settings_.port) +
                                                       "; started a room server in this game"
                                                 : std::string("room service: trying to connect again"));
          startConnecting(kTryMs, true);
          // The events still in the list belong to the endpoint that was just replaced, so they
          // must not be handled.
          return;
        }
        // A try that timed out (no answer, or a handshake the server gave up on under
        // loss) is followed by another; a server that said why it closed is believed.
        if ((state_ == State::Connecting || state_ == State::Greeting) && g.code == 0) {
          tryFailed(state_ == State::Connecting ? "no answer" : "the server let go before its welcome");
          return;
        }
        // Stands when none of the tests below applies: a connection that was up and ended with
        // code 0 went silent. While still connecting, any other code means ConnectFailed, whatever
        // the server said.
        DisconnectCause cause = DisconnectCause::TimedOut;
        if (state_ == State::Connecting)
          cause = DisconnectCause::ConnectFailed;
        else if (g.code == static_cast<std::uint32_t>(DisconnectCode::Malformed))
          cause = DisconnectCause::Refused;
        else if (g.code == static_cast<std::uint32_t>(DisconnectCode::WrongVersion))
          cause = DisconnectCause::WrongVersion;
        else if (g.code == static_cast<std::uint32_t>(DisconnectCode::Forgotten))
          cause = DisconnectCause::Dropped;
        else if (g.code != 0)
          cause = DisconnectCause::ServerClosed;
        dropConnection(cause);
        return;
      }
      case NetEndpoint::Event::Kind::Received:
        if (!g.decoded.message) {
          engine_.log().write("room service: dropped a broken message from the server: " + g.decoded.error);
          break;
        }
        onReceived(*g.decoded.message);
        break;
    }
  }
}

void NetworkService::onReceived(const Message& m) {
  if (m.type == MessageType::ClockReply) {
    // Say a request left at 100.00 and the answer comes at 100.08 with server time 250.03. The
    // round trip is 0.08, the server's clock is taken to be 250.07 now, and the offset is 149.99.
    const double now = steadyNow();
    const double rtt = now - m.time;
    // A negative or very long round trip cannot give a useful offset, so the sample is left out.
    if (rtt < 0 || rtt > 10) return;
    clockSamples_.push_back({rtt, m.serverTime + rtt / 2 - now});
    if (clockSamples_.size() > kClockSamples) clockSamples_.pop_front();
    // The offset assumes both directions take equally long and can be wrong by up to half the
    // round trip. The shortest round trip therefore gives the tightest bound, better than an
    // average that delayed replies would pull away.
    const auto best =
        std::min_element(clockSamples_.begin(), clockSamples_.end(),
                         [](const ClockSample& a, const ClockSample& b) { return a.rtt < b.rtt; });
    clockOffset_ = best->offset;
    return;
  }
  if (m.type == MessageType::Welcome) {
    state_ = State::Connected;
    tries_ = 0;
    // A new room clock starts with this connection.
    clockSamples_.clear();
    // A first estimate that ignores the trip from the server, so that time() is usable at once.
    // The burst of six quick requests set up below soon replaces it with measured offsets.
    clockOffset_ = m.time - steadyNow();
    lastTime_ = 0;
    clockBurst_ = 6;
    nextClockRequest_ = 0;
    if (moving_) {
      moving_ = false;
      engine_.log().write("room service: connected to " + endpoint_);
      if (inLobby_) {
        Message lobby;
        lobby.type = MessageType::JoinLobby;
        sendNow(lobby);
      }
      if (roomRequest_) sendNow(*roomRequest_);
      return;
    }
    engine_.log().write("room service: connected to " + settings_.address + ":" +
                        std::to_string(settings_.port));
    emit({RoomEvent::Kind::Connected});
    return;
  }
  // Clock replies and the welcome have been dealt with above and are not held, so the clock stays
  // right during a long load.
  if (holdOperation_) {
    held_.push_back(std::make_unique<Message>(m));
    return;
  }
  handle(m);
}

void NetworkService::enterRoom(const Message& joined) {
  RoomInfo info;
  info.name = joined.name;
  info.options = {joined.maxPlayers, joined.visible, joined.open};
  info.host = joined.host;
  for (const auto& p : joined.players)
    info.players.push_back({p.actor, p.nick, p.properties, p.actor == joined.actor});
  room_ = std::move(info);
  localActor_ = joined.actor;
  // Numbers start again at 1 in each room, so the first object actor 2 makes is 2001.
  nextObjectNumber_ = 1;
  inLobby_ = false;
}

void NetworkService::handle(const Message& m) {
  using K = RoomEvent::Kind;
  auto playerEvent = [&](K kind, const Player& p) {
    RoomEvent e{kind};
    e.player = p;
    emit(std::move(e));
  };
  switch (m.type) {
    case MessageType::LobbyJoined:
      inLobby_ = true;
      emit({K::LobbyJoined});
      break;
    case MessageType::RoomCreated:
      // Only noted for now. The event waits for RoomJoined, so that receivers told of the new room
      // find it filled in.
      createdPending_ = true;
      break;
    case MessageType::Redirect:
      followRedirect(m);
      break;
    case MessageType::RoomJoined:
      roomRequest_.reset();
      enterRoom(m);
      if (createdPending_) {
        createdPending_ = false;
        emit({K::RoomCreated});
      }
      emit({K::RoomJoined});
      break;
    case MessageType::CreateFailed:
    case MessageType::JoinFailed: {
      roomRequest_.reset();
      RoomEvent e{m.type == MessageType::CreateFailed ? K::CreateRoomFailed : K::JoinRoomFailed};
      e.reason = m.reason;
      engine_.log().write(std::string("room service: ") + eventName(e.kind) + ": " + m.reason);
      emit(std::move(e));
      break;
    }
    case MessageType::RandomJoinFailed:
      roomRequest_.reset();
      emit({K::RandomJoinFailed});
      break;
    case MessageType::PlayerEntered:
      // A player already in the list is not entered twice and raises no second event.
      if (!room_ || player(m.actor)) break;
      room_->players.push_back({m.actor, m.name, {}, false});
      playerEvent(K::PlayerEntered, room_->players.back());
      break;
    case MessageType::PlayerLeft: {
      if (!room_) break;
      auto it = std::find_if(room_->players.begin(), room_->players.end(),
                             [&](const Player& p) { return p.actor == m.actor; });
      if (it == room_->players.end()) break;
      // Copied because the erase destroys the entry. Receivers get the departed player in the
      // event while the list no longer has him. His objects are not touched here; they go with
      // Destroyed messages or with the room.
      const Player gone = *it;
      room_->players.erase(it);
      playerEvent(K::PlayerLeft, gone);
      break;
    }
    case MessageType::HostChanged:
      if (!room_ || !player(m.actor)) break;
      room_->host = m.actor;
      playerEvent(K::HostChanged, *player(m.actor));
      break;
    case MessageType::PropertiesChanged: {
      Player* p = mutablePlayer(m.actor);
      if (!p) break;
      mergeProperties(p->properties, m.properties);
      RoomEvent e{K::PropertiesChanged};
      e.player = *p;
      e.changed = m.properties;
      emit(std::move(e));
      break;
    }
    case MessageType::NickChanged:
      // Changes the list without an event, so whatever shows names has to read them from the room.
      if (Player* p = mutablePlayer(m.actor)) p->nick = m.name;
      break;
    case MessageType::RemoteCallRelay: {
      if (!room_ || !callFits(m.name, m.values, m.actor)) break;
      if (NetworkIdentity* id = identity(m.identity)) {
        deliverCall(*id, m.name, m.values, m.actor, false);
      } else {
        engine_.log().write("room service: remote call '" + m.name + "' for identity " +
                            std::to_string(m.identity) + ", which is not here, dropped");
      }
      break;
    }
    case MessageType::Instantiated: {
      // A number already present is skipped; building it again would put a second object in place
      // of the first, which would then stay in the scene with nothing to remove it.
      if (!room_ || objects_.contains(m.identity)) break;
      std::uint8_t count = 1;
      try {
        // The message carries the rotation as x, y, z, w, but the Quat constructor takes w first:
        // no rotation arrives as 0, 0, 0, 1 and becomes Quat(1, 0, 0, 0). It is normalized because
        // a quaternion that is not of unit length would not be a pure rotation.
        build(m.name, Vec3(m.position[0], m.position[1], m.position[2]),
              glm::normalize(Quat(m.rotation[3], m.rotation[0], m.rotation[1], m.rotation[2])), m.actor,
              m.identity, &count);
      } catch (const SceneLoadError& e) {
        engine_.log().write("room service: cannot create '" + m.name + "' for player " +
                            std::to_string(m.actor) + ": " + e.what());
      }
      break;
    }
    case MessageType::Destroyed: {
      auto it = objects_.find(m.identity);
      if (it == objects_.end()) break;
      // The object may already be gone, for example with its scene, while its entry is still here.
      // The entry is removed in either case.
      if (it->second.exists()) engine_.destroy(*it->second);
      objects_.erase(it);
      break;
    }
    case MessageType::StateRelay:
      if (room_) deliverState(m.identity, m.values);
      break;
    case MessageType::BikeStateRelay:
      if (room_) deliverPacked(m);
      break;
    case MessageType::LeftRoom:
      // The answer to a leave comes after this game has let the room go; one that finds
      // a room here is the server closing it.
      if (room_) {
        engine_.log().write("room service: the server closed the room '" + room_->name + "'");
        clearRoom();
        emit({K::RoomClosed});
      }
      break;
    case MessageType::Refused:
      engine_.log().write(std::string("room service: the server refused '") +
                          messageTypeName(static_cast<MessageType>(m.refusedType)) + "': " + m.reason);
      break;
    default:
      break;
  }
}

// --- 8. Network phase ------------------------------------------------------------------

void NetworkService::drainServerLog() {
  // The lines are swapped out under the lock and written after it, so a server thread that wants
  // to log does not wait for the engine's log.
  std::vector<std::string> lines;
  {
    std::lock_guard lock(*serverLogMutex_);
    lines.swap(*serverLog_);
  }
  for (auto& l : lines) engine_.log().write(l);
}

// The order matters: the local server runs first, so its answers can be read in the same frame;
// queued events go out before new messages are polled; and sending comes last, so what the
// handlers queued can still leave in this frame.
void NetworkService::networkPhase(Engine&) {
  // A server started here on a stepped clock has no thread: it runs in this game's frames.
  if (embedded_) embedded_->step();
  drainServerLog();
  // A game that stood still (stopped, or a long load) does not count its own stall as
  // the server's silence: the server's word, or its notice that it dropped this game,
  // is given a moment to arrive first.
  const double now = steadyNow();
  constexpr double kStall = 1;
  // After a pause of 12 s the mark moves on by 12 s, so a server last heard 0.4 s before the pause
  // counts as silent for 0.4 s and not 12.4. The test on lastPhase_ leaves out the first phase,
  // which has nothing to compare with.
  if (lastPhase_ > 0 && now - lastPhase_ > kStall) lastHeard_ += now - lastPhase_;
  lastPhase_ = now;
  // Events that receivers queue while this runs are handed out in the same loop. Each is taken off
  // the queue before it is emitted, as its receivers may add more.
  while (!localEvents_.empty()) {
    RoomEvent e = std::move(localEvents_.front());
    localEvents_.pop_front();
    emit(std::move(e));
  }
  if (host_) pollHost();
  if (host_ && state_ == State::Connected) checkSilence();
  checkTry();
  if (holdOperation_ && holdOperation_->done) {
    // pollHost() ran above with the hold still on, so this frame's messages already stand at the
    // end of held_ and are not handled ahead of older ones.
    holdOperation_.reset();
    // Delivered in order; a load asked for by one of them holds the rest again.
    while (!held_.empty() && !holdOperation_) {
      auto m = std::move(held_.front());
      held_.pop_front();
      handle(*m);
    }
  }
  if (host_ && state_ == State::Connected) sendDue();
  // What arrived this frame is acknowledged in the frame's datagram, together with the
  // state and the calls sent in it, rather than in a datagram of its own on arrival.
  if (host_) host_->flush();
}

void NetworkService::checkSilence() {
  // A live server answers the clock requests every second, so a server that has said
  // nothing for this long is gone, or has dropped this game while it stood still (a
  // stopped process, a machine asleep). The transport's own timeout need not end a
  // connection whose other side has forgotten it. Checked after the datagrams waiting
  // were taken in, so a game that was only slow finds the server's latest word first.
  constexpr double kSilenceLimit = 8;
  const double silent = steadyNow() - lastHeard_;
  if (silent < kSilenceLimit) return;
  engine_.log().write("room service: nothing from the server for " +
                      std::to_string(static_cast<int>(silent)) + " s");
  // Closes this side explicitly, so a server that is still there after all learns that the game
  // has gone.
  host_->disconnectNow(peer_, DisconnectCode::Normal);
  dropConnection(DisconnectCause::TimedOut);
}

void NetworkService::sendDue() {
  const double now = steadyNow();
  if (now >= nextClockRequest_) {
    requestClock();
    // The burst sends six requests 0.05 s apart, which gives the clock several samples within a
    // third of a second; after that one per second is enough, and checkSilence() counts on their
    // answers.
    nextClockRequest_ = now + (clockBurst_ > 0 ? 0.05 : 1.0);
    if (clockBurst_ > 0) --clockBurst_;
  }
  // Unscaled, so a paused or slowed game goes on sending at its full rates.
  const double delta = engine_.time().unscaledDelta();
  sinceStream_ += delta;
  sinceSend_ += delta;
  if (room_ && sinceStream_ >= 1.0 / streamRate_) {
    // Keeps the remainder and lets missed turns go. At 10 per second, a frame that brings the sum
    // to 0.25 s streams once and carries 0.05 s over, so a slow frame is not followed by a burst
    // of states.
    sinceStream_ = std::fmod(sinceStream_, 1.0 / streamRate_);
    streamStates();
  }
  // After the streams, so states queued in this frame leave with this flush when it is due.
  if (sinceSend_ >= 1.0 / sendRate_) {
    sinceSend_ = std::fmod(sinceSend_, 1.0 / sendRate_);
    flushOutbox();
  }
}

}  // namespace stuntline::net
