// The lobby's answers to the room service: connection, lobby, rooms and players; the
// spawn slots and car choices kept in the players' properties; and the remote calls
// "UpdateTrack" and "LoadRace", whose arguments come from other peers and are checked.
#include <algorithm>

#include "multiplayer/LobbyChecks.hpp"
#include "multiplayer/LobbyMenu.hpp"
#include "multiplayer/RoomCalls.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/TextInputField.hpp"
#include "platform/ui/TextLabel.hpp"
#include "run/LevelRun.hpp"
#include "storage/PreferenceKeys.hpp"
#include "ui/MenuPages.hpp"

namespace stuntline {

// --- room service events ---------------------------------------------------------------------

void LobbyMenu::onRoomEvent(const net::RoomEvent& event) {
  using K = net::RoomEvent::Kind;
  switch (event.kind) {
    case K::Connected:
      return onConnected();
    case K::LobbyJoined:
      return onLobbyJoined();
    case K::RandomJoinFailed:
      return onRandomJoinFailed();
    case K::RoomCreated:
      return onRoomCreated();
    case K::RoomJoined:
      return onRoomJoined();
    case K::PlayerEntered:
      return onPlayerEntered(event.player);
    case K::PlayerLeft:
      return onPlayerLeft();
    case K::PropertiesChanged:
      return UpdatePlayerList();
    case K::CreateRoomFailed:
    case K::JoinRoomFailed:
    case K::Disconnected:
      // These three kinds share one handler. onFailure() tells them apart again: a refused room
      // leaves the visible page alone, while a lost connection goes back to the nickname page.
      return onFailure(event);
    case K::RoomClosed:
      showOutsideRoom();
      setStatus("The room was closed: nobody else came");
      return;
    case K::ConnectRetry:
      setStatus("Connecting... " + event.reason);
      return;
    case K::HostChanged:
      return;
  }
}

void LobbyMenu::onConnected() {
  if (auto* net = service()) net->joinLobby();
  setStatus("Entering lobby...");
}

void LobbyMenu::onLobbyJoined() {
  auto* net = service();
  if (!net) return;
  // A blank name in the service gives "Guest" plus a random number. The input field is looked at
  // only when the service already holds a non-blank name, and it then replaces that name.
  std::string nick = net->nickName();
  if (lobby::trimmed(nick).empty()) {
    nick = "Guest" + std::to_string(engine().random().range(1, 9999));
  } else if (edtNickname && !lobby::trimmed(edtNickname->text).empty()) {
    nick = edtNickname->text;
  }
  net->setNickName(nick);
  show(nickPanel, false);
  if (messages) messages->object().setActive(false);
  show(racesPanel, true);
  // Read back from the service rather than taken from nick, so the stored preference is the name
  // the service really holds after setNickName().
  engine().preferences().setString(prefkeys::PlayerName, net->nickName());
}

void LobbyMenu::onRandomJoinFailed() {
  createOwnRoom();
  // Written after createOwnRoom(), so this text replaces any status that call may have set.
  setStatus("Fail to join creating room...");
  engine().log().write("failed to join");
}

void LobbyMenu::onRoomCreated() {
  setStatus("");
  show(btStart, true);
  // The spawn slot is the player count less one: a creator alone in the room has a count of 1 and
  // takes slot 0.
  if (auto* net = service())
    SetCustomProperties(net->localActor(), 0, static_cast<std::int32_t>(net->playerCount()) - 1);
}

void LobbyMenu::onRoomJoined() {
  show(racesPanel, false);
  show(carPanel, true);
  // The car index goes back to 0 before showCar(), to agree with the car 0 written into the
  // player's properties below. The third player to join sees a count of 3 and takes slot 2.
  carIndex = 0;
  showCar();
  if (auto* net = service())
    SetCustomProperties(net->localActor(), 0, static_cast<std::int32_t>(net->playerCount()) - 1);
  UpdatePlayerList();
}

void LobbyMenu::onPlayerEntered(const net::Player& player) {
  auto* net = service();
  // Only the host writes another player's slot. It uses the same formula as the newcomer does in
  // onRoomJoined(), so both arrive at the same number while their player counts agree.
  if (net && net->isHost())
    SetCustomProperties(player.actor, 0, static_cast<std::int32_t>(net->playerCount()) - 1);
  UpdatePlayerList();
}

void LobbyMenu::onPlayerLeft() {
  auto* net = service();
  if (net && net->isHost() && net->room()) {
    show(btStart, false);
    const auto cars = static_cast<std::int32_t>(carTextures.size());
    // Copied: each property change is applied when the server passes it back.
    const std::vector<net::Player> players = net->room()->players;
    // The remaining players are numbered again from 0 in list order, which closes the gap. If slot
    // 1 of 0 to 3 leaves, the other three get 0, 1 and 2, and the next arrival, with a count of 4,
    // takes slot 3 without a clash.
    std::int32_t i = 0;
    for (const auto& p : players) {
      // SetCustomProperties() writes spawn and car together, so the car must be read first and
      // passed back, or renumbering would undo the player's choice. A property that yields no
      // value becomes car 0.
      const std::int32_t car = lobby::intProperty(p.properties, "car", cars).value_or(0);
      SetCustomProperties(p.actor, car, i++);
    }
  }
  UpdatePlayerList();
}

void LobbyMenu::onFailure(const net::RoomEvent& event) {
  using K = net::RoomEvent::Kind;
  const std::string why = event.reason.empty() ? std::string{} : ": " + event.reason;
  switch (event.kind) {
    case K::CreateRoomFailed:
      setStatus("Could not create the room" + why);
      return;
    case K::JoinRoomFailed:
      setStatus("Could not join the room" + why);
      return;
    // Of the kinds onRoomEvent() sends here, only Disconnected gets past the switch.
    default:
      break;
  }
  // The connection failed or dropped: back to the nickname page, where the name can be
  // sent again, with the reason on the status line.
  show(carPanel, false);
  show(btStart, false);
  show(racesPanel, false);
  ClearPlayersGUI();
  show(nickPanel, true);
#ifdef __EMSCRIPTEN__
  // A page speaks no UDP, so the browser build reaches no room service at all.
  if (event.cause == net::DisconnectCause::ConnectFailed) {
    setStatus("Online races are not available in the browser yet");
    return;
  }
#endif
  // The service's own reason is preferred; the name of the cause stands in when the reason is
  // empty, so the brackets below are not left blank for want of a reason.
  const std::string detail = event.reason.empty() ? net::causeName(event.cause) : event.reason;
  setStatus(event.cause == net::DisconnectCause::ConnectFailed
                ? "Could not reach the room service (" + detail + "); press OK to try again"
                : "Connection lost (" + detail + ")");
}

// --- player properties -------------------------------------------------------------------------

void LobbyMenu::SetCustomProperties(std::int32_t actor, std::int32_t car, std::int32_t position) {
  auto* net = service();
  if (!net) return;
  // The parameters run car, then position, and position is stored as "spawn": a call with (actor,
  // 0, 2) writes spawn 2 and car 0.
  net->setPlayerProperties(actor, {{"spawn", position}, {"car", car}});
}

// Falls back to slot 0 without a service, without a local player, or when the "spawn" property
// gives no value under the kRoomSize limit.
std::int32_t LobbyMenu::localSpawn() const {
  auto* net = service();
  const net::Player* me = net ? net->localPlayer() : nullptr;
  return me ? lobby::intProperty(me->properties, "spawn", lobby::kRoomSize).value_or(0) : 0;
}

// --- remote calls ------------------------------------------------------------------------------

bool LobbyMenu::onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                             const net::RemoteCallInfo& info) {
  const bool update = calls::UpdateTrack.is(name);
  // False means the call is not one of the lobby's. Every later path returns true, refusals
  // included, because the call was recognised and dealt with.
  if (!update && !calls::LoadRace.is(name)) return false;
  std::string why;
  // Both calls carry one int; each reads it through its own declaration.
  const auto read = update ? calls::UpdateTrack.read(args, &why) : calls::LoadRace.read(args, &why);
  auto refuse = [&](const std::string& what) {
    engine().log().write("lobby: " + std::string(name) + " from player " + std::to_string(info.senderActor) +
                         " refused: " + what);
    return true;
  };
  if (!read) return refuse(why);
  const auto [value] = *read;
  if (update) {
    // With five track pictures, 0 to 4 pass. With none loaded, every index is refused.
    if (value < 0 || value >= static_cast<std::int32_t>(trackTextures.size()))
      return refuse("track " + std::to_string(value) + " is outside 0.." +
                    std::to_string(static_cast<int>(trackTextures.size()) - 1));
    UpdateTrack(value);
    return true;
  }
  // Checked before LoadRace() runs, because the number becomes part of a scene name there.
  if (std::find(k.begin(), k.end(), value) == k.end())
    return refuse("no race track " + std::to_string(value));
  auto* net = service();
  // A call made on this peer skips the host test; one from elsewhere must come from the current
  // host's actor number.
  if (!info.fromHere && net && net->hostActor() != info.senderActor)
    return refuse("only the room host starts the race");
  auto* scenes = engine().service<SceneManager>();
  // A scene other than build index 0, or a service that is holding its messages, counts as a race
  // already loading or running. A second LoadRace would start the loading sequence again on top of
  // it.
  if ((scenes && scenes->currentBuildIndex() != 0) || (net && net->holdingMessages()))
    return refuse("a race is already under way");
  LoadRace(value);
  return true;
}

void LobbyMenu::UpdateTrack(std::int32_t index) {
  // The index is stored even if no picture can be shown for it; the range test below guards only
  // the texture lookup.
  trackIndex = index;
  const auto at = static_cast<std::size_t>(index);
  if (trackSprite && index >= 0 && at < trackTextures.size()) trackSprite->texture = trackTextures[at];
}

void LobbyMenu::LoadRace(std::int32_t levelNum) {
  Engine& e = engine();
  const std::string scene = "LvlMultiplayer" + std::to_string(levelNum);
  e.log().write("LoadRace " + scene);
  auto* scenes = e.service<SceneManager>();
  // The build list is consulted before anything is changed, so on a miss the menu, the preference
  // and the run stay as they were. For levelNum 3 the scene looked up is "LvlMultiplayer3".
  if (scenes && scenes->buildIndexOf(scene) < 0) {
    // Starting the loading sequence without a scene to load would put the race's
    // display over the menu.
    e.log().write("lobby: the race track " + scene + " is not in this game's build list");
    setStatus("This game has no track " + std::to_string(levelNum));
    return;
  }
  e.preferences().setInt(prefkeys::LvlMultiplayerNo, levelNum);
  LevelRun& run = LevelRun::of(e);
  run.currentLevel = 1;
  if (auto* pages = e.service<MenuPages>()) pages->closeMultiplayer();
  if (std::optional<Sequence> loading = run.loading()) startSequence(std::move(*loading), "LoadLevel");
  // Comes last: the menu is closed and the loading sequence started before the scene change is
  // asked for. The load goes through the room service, so without one no scene is loaded here.
  if (auto* net = service()) net->loadScene(scene);
}

}  // namespace stuntline
