// The room service as the game uses it: an engine service that connects to a room
// server (or starts one inside the game when nothing answers locally), keeps the lobby
// and room state, and in the frame's network phase delivers events, remote calls, state
// streams and network-instantiated objects on the main thread. Offline mode is a local
// room of one in which remote calls run locally only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/AsyncOperation.hpp"
#include "core/Engine.hpp"
#include "core/Math.hpp"
#include "core/Service.hpp"
#include "platform/net/ConnectionSettings.hpp"
#include "platform/net/Messages.hpp"
#include "platform/net/NetValue.hpp"
#include "platform/net/NetworkLinks.hpp"
#include "platform/net/RemoteCall.hpp"
#include "platform/net/RoomEvents.hpp"

namespace stuntline {
class Content;
class SceneManager;
}  // namespace stuntline

namespace stuntline::net {

class EmbeddedServer;
class NetEndpoint;
class StatePacker;
class NetworkIdentity;
struct Message;

class NetworkService : public Service {
 public:
  static constexpr int kDefaultSendRate = 20;
  static constexpr int kDefaultStreamRate = 10;

  // The server this game starts when nothing answers locally runs on the same links.
  NetworkService(Engine& engine, Content& content, SceneManager* scenes, ConnectionSettings settings,
                 NetworkLinks links = {});
  ~NetworkService() override;

  // --- connection --------------------------------------------------------------------
  const ConnectionSettings& settings() const { return settings_; }
  // Connects with the stored settings, trying again after a pause when a try goes
  // unanswered (ConnectRetry tells of each); Connected or, after the last try,
  // Disconnected (ConnectFailed, with the reason) follows.
  void connect();
  void disconnect();
  // Connected to a server and greeted, or in offline mode.
  bool connected() const { return offline_ || state_ == State::Connected; }
  bool connecting() const {
    return state_ == State::Connecting || state_ == State::Greeting || state_ == State::Waiting;
  }
  bool offlineMode() const { return offline_; }
  // On: leaves any server and puts this game in a local room of one (actor 1, its host).
  void setOfflineMode(bool on);
  // The server started inside this game, if any.
  const EmbeddedServer* embeddedServer() const { return embedded_.get(); }

  // --- lobby and rooms ---------------------------------------------------------------
  void joinLobby();
  bool inLobby() const { return inLobby_; }
  void createRoom(const std::string& name, RoomOptions options = {});
  void joinRandomRoom();
  void joinRoom(const std::string& name);
  void leaveRoom();
  bool inRoom() const { return room_.has_value(); }
  const RoomInfo* room() const { return room_ ? &*room_ : nullptr; }
  std::size_t playerCount() const { return room_ ? room_->players.size() : 0; }

  const std::string& nickName() const { return nick_; }
  void setNickName(std::string nick);

  std::int32_t localActor() const { return localActor_; }
  const Player* localPlayer() const { return player(localActor_); }
  const Player* player(std::int32_t actor) const;
  std::int32_t hostActor() const { return room_ ? room_->host : 0; }
  bool isHost() const { return room_ && room_->host == localActor_; }

  // Merges `change` into the player's properties on every peer (the player himself or the
  // room host may). Applied here when the server passes it on, so every peer sees the
  // same order of changes.
  void setPlayerProperties(std::int32_t actor, PropertyTable change);

  // --- identities, remote calls, objects ----------------------------------------------
  // Runs the call at once on the identity's components and sends it to every other peer.
  void remoteCall(NetworkIdentity& identity, std::string_view name, std::vector<NetValue> args);
  // The game's declared calls. Once any table is declared, a call sent from here or
  // arriving from a peer runs only when a table holds its name and its arguments fit the
  // declaration; any other is dropped with one line naming the call and the sender.
  // With none declared every call is carried unchecked.
  void declareCalls(RemoteCallTable table);
  // The game's compact form of the states it streams most (see StatePacker.hpp); the
  // server this game starts for itself checks compact states with it too.
  void setStatePacker(std::shared_ptr<const StatePacker> packer);
  // Creates the template here, owned by this peer, and on every other peer of the room;
  // its identities are numbered localActor * 1000 + n in depth-first order.
  Handle<SceneObject> instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation);
  // Removes a network-instantiated object owned here from every peer.
  void destroy(SceneObject& object);
  NetworkIdentity* identity(std::int32_t number) const;

  // --- state streams and clock -------------------------------------------------------
  int sendRate() const { return sendRate_; }
  int streamRate() const { return streamRate_; }
  void setSendRate(int perSecond);
  void setStreamRate(int perSecond);
  // The room clock in seconds; never runs backwards. Offline it is the game's unscaled time.
  double time() const;
  // What this game's connection has put on and taken off the wire since it opened: the
  // datagrams' payload bytes (the transport's own headers included, IP and UDP headers
  // not) and the datagrams. All zero without a connection.
  struct WireFigures {
    std::uint64_t bytesSent = 0, bytesReceived = 0, datagramsSent = 0, datagramsReceived = 0;
  };
  WireFigures wireFigures() const;

  // --- the room's scene load ---------------------------------------------------------
  // Loads the scene; messages that arrive meanwhile are held and delivered, in order,
  // once it has loaded.
  void loadScene(std::string_view name);
  bool holdingMessages() const { return holdOperation_ != nullptr; }

  // Called with every event too (tests, drive commands).
  void addObserver(std::function<void(const RoomEvent&)> observer) {
    observers_.push_back(std::move(observer));
  }

  void networkPhase(Engine&) override;

 private:
  friend class NetworkIdentity;
  // Waiting: between two tries to connect.
  enum class State { Idle, Connecting, Greeting, Connected, Waiting };
  struct ClockSample {
    double rtt = 1e9;
    double offset = 0;
  };

  void registerIdentity(NetworkIdentity& identity);
  void unregisterIdentity(NetworkIdentity& identity);
  void pollHost();
  void onReceived(const Message& m);
  void handle(const Message& m);
  void emit(RoomEvent event);
  // False, with a log line, for a message longer than its kind may be.
  bool fits(const Message& m, const std::vector<std::uint8_t>& bytes);
  void send(const Message& m);
  void sendNow(const Message& m);
  void flushOutbox();
  // The clock request, the state streams and the outbox, each when its rate says.
  void sendDue();
  void sendRoomRequest(const Message& m);
  void followRedirect(const Message& m);
  void streamStates();
  void requestClock();
  void startConnecting(std::uint32_t timeoutMs, bool counts);
  // Starts the room server inside this game on the configured port; false, with a log
  // line saying why, when it cannot.
  bool startLocalServer();
  // Ends a try to connect: another after a wait, or, after the last, the disconnection.
  void tryFailed(const std::string& why);
  // A try that has taken too long fails; the next one starts when its wait is over.
  void checkTry();
  void dropConnection(DisconnectCause cause, std::string reason = {});
  // Drops a connection on which the server has been silent too long.
  void checkSilence();
  void enterRoom(const Message& joined);
  // Destroys the network-instantiated objects (with keepOwn, only other players'; this
  // game's own stay as plain objects of the scene) and forgets the room.
  void clearRoom(bool keepOwn = false);
  Handle<SceneObject> build(std::string_view templateName, const Vec3& position, const Quat& rotation,
                            std::int32_t owner, std::int32_t first, std::uint8_t* countOut);
  void deliverCall(NetworkIdentity& identity, std::string_view name, std::vector<NetValue> args,
                   std::int32_t sender, bool fromHere);
  // False, after logging why, for a call the declared tables refuse.
  bool callFits(std::string_view name, const std::vector<NetValue>& args, std::int32_t sender) const;
  void deliverState(std::int32_t identity, std::vector<NetValue> values);
  // A relayed compact state, read back through the packer; dropped with a line when unreadable.
  void deliverPacked(const Message& relay);
  double steadyNow() const;
  void drainServerLog();
  Player* mutablePlayer(std::int32_t actor);

  Engine& engine_;
  Content& content_;
  SceneManager* scenes_;
  ConnectionSettings settings_;
  NetworkLinks links_;

  std::unique_ptr<NetEndpoint> host_;
  std::uint64_t peer_ = 0;
  State state_ = State::Idle;
  bool triedLocalServer_ = false;
  // The last room request (create, join random, join named) while it is unanswered, to
  // send again where a Redirect points; and the move to that place.
  std::optional<Message> roomRequest_;
  int redirects_ = 0;
  bool moving_ = false;
  std::string endpoint_;
  double lastHeard_ = 0;  // steady time of the server's latest datagram
  double lastPhase_ = 0;  // steady time of the latest network phase
  int tries_ = 0;         // tries to connect so far, this time
  double tryEnds_ = 0;    // steady time by which this try must have reached the next step
  double retryAt_ = 0;    // steady time of the next try
  std::unique_ptr<EmbeddedServer> embedded_;
  std::shared_ptr<std::mutex> serverLogMutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> serverLog_ = std::make_shared<std::vector<std::string>>();

  std::vector<RemoteCallTable> calls_;
  std::shared_ptr<const StatePacker> statePacker_;

  bool offline_ = false;
  bool inLobby_ = false;
  std::string nick_;
  std::optional<RoomInfo> room_;
  std::int32_t localActor_ = 0;
  std::int32_t nextObjectNumber_ = 1;

  std::unordered_map<std::int32_t, Handle<NetworkIdentity>> identities_;
  std::unordered_map<std::int32_t, Handle<SceneObject>> objects_;  // network-instantiated, by first identity

  int sendRate_ = kDefaultSendRate;
  int streamRate_ = kDefaultStreamRate;
  double sinceSend_ = 0;
  double sinceStream_ = 0;
  std::vector<std::pair<std::vector<std::uint8_t>, std::uint8_t>> outbox_;

  double clockOffset_ = 0;  // room time - steady time
  std::deque<ClockSample> clockSamples_;
  double nextClockRequest_ = 0;
  int clockBurst_ = 0;
  mutable double lastTime_ = 0;

  bool createdPending_ = false;        // a room-created answer waits for its room-joined
  std::deque<RoomEvent> localEvents_;  // events of offline mode and of local actions

  std::shared_ptr<AsyncOperation> holdOperation_;
  std::deque<std::unique_ptr<Message>> held_;
  std::vector<std::function<void(const RoomEvent&)>> observers_;
};

}  // namespace stuntline::net
