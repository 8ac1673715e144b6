// The lobby's fields, its start, its pages and its control handlers (the room service's
// events and the remote calls are in LobbyMenuRoom.cpp).
#include "multiplayer/LobbyMenu.hpp"

#include <utility>

#include "multiplayer/BackToLobby.hpp"
#include "multiplayer/LobbyChecks.hpp"
#include "multiplayer/RoomCalls.hpp"
#include "multiplayer/RoomJoiner.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/TextInputField.hpp"
#include "platform/ui/TextLabel.hpp"
#include "storage/PreferenceKeys.hpp"
#include "ui/MenuPages.hpp"

namespace stuntline {

void LobbyMenu::describe(FieldList<LobbyMenu>& f) {
  f.field("btStart", &LobbyMenu::btStart)
      .field("carPanel", &LobbyMenu::carPanel)
      .field("nickPanel", &LobbyMenu::nickPanel)
      .field("racesPanel", &LobbyMenu::racesPanel)
      .field("carTextures", &LobbyMenu::carTextures)
      .field("noCar", &LobbyMenu::noCar)
      .field("roomButtons", &LobbyMenu::roomButtons)
      .field("playerMenus", &LobbyMenu::playerMenus)
      .field("edtNickname", &LobbyMenu::edtNickname)
      .field("messages", &LobbyMenu::messages)
      .field("trackTextures", &LobbyMenu::trackTextures)
      .field("trackButtons", &LobbyMenu::trackButtons)
      .field("trackSprite", &LobbyMenu::trackSprite)
      .field("carIndex", &LobbyMenu::carIndex)
      .field("trackIndex", &LobbyMenu::trackIndex)
      .field("k", &LobbyMenu::k)
      .field("carSprite", &LobbyMenu::carSprite);
  f.handler("OnClickName", &LobbyMenu::OnClickName)
      .handler("EnteredNickname", &LobbyMenu::EnteredNickname)
      .handler("CreateGame", &LobbyMenu::CreateGame)
      .handler("joinRandomRoom", &LobbyMenu::joinRandomRoom)
      .handler("NextCar", &LobbyMenu::NextCar)
      .handler("PreviousCar", &LobbyMenu::PreviousCar)
      .handler("NextTrack", &LobbyMenu::NextTrack)
      .handler("PreviousTrack", &LobbyMenu::PreviousTrack)
      .handler("CallLoadRace", &LobbyMenu::CallLoadRace)
      .handler("UpdatePlayerList", &LobbyMenu::UpdatePlayerList)
      .handler("ResetToMenu", &LobbyMenu::ResetToMenu)
      .handler("OnClickBack", &LobbyMenu::OnClickBack);
}

net::NetworkService* LobbyMenu::service() const { return engine().service<net::NetworkService>(); }

net::NetworkIdentity* LobbyMenu::identity() const {
  auto id = object().getComponent<net::NetworkIdentity>();
  return id ? id.get() : nullptr;
}

// An unset page is skipped, so callers need not check.
void LobbyMenu::show(const Handle<SceneObject>& page, bool shown) {
  if (page) page->setActive(shown);
}

// Empty text clears the line without showing it; other text also makes it visible.
void LobbyMenu::setStatus(const std::string& text) {
  if (!messages) return;
  messages->text = text;
  // A line hidden when the lobby was entered shows again for what comes later.
  if (!text.empty()) messages->object().setActive(true);
}

// --- lifecycle -----------------------------------------------------------------------------

void LobbyMenu::onCreate() { statics(engine()).instance = handleAs<LobbyMenu>(); }

void LobbyMenu::onDestroying() {
  // Cleared only while it still names this lobby, so a newer one that has registered itself in the
  // meantime keeps its place.
  if (statics(engine()).instance.refersTo(this)) statics(engine()).instance.reset();
}

void LobbyMenu::onFirstFrame() {
  auto& prefs = engine().preferences();
  auto* net = service();
  if (prefs.hasKey(prefkeys::PlayerName)) {
    const std::string stored = prefs.getString(prefkeys::PlayerName);
    if (net) net->setNickName(stored);
    // The field shows the name the lobby goes on with, so entering the lobby again
    // (which takes the field's text) keeps it.
    if (edtNickname && edtNickname->text.empty()) edtNickname->text = stored;
    setStatus("Connecting...");
  }
  // Still connected, as after a race, the player skips the nickname page and goes to the rooms.
  if (net && net->connected()) {
    showOutsideRoom();
  } else {
    setStatus("");
    show(nickPanel, true);
  }
  auto& s = statics(engine());
  if (s.openOnStart) {
    // Cleared at once so that only this start opens the page, not the next lobby made.
    s.openOnStart = false;
    if (auto* pages = engine().service<MenuPages>()) pages->openMultiplayer();
  }
  // Comes last because showOutsideRoom() hides the message line; setStatus() shows it again. The
  // exchange empties the stored text, so it appears once.
  if (!s.statusOnStart.empty()) setStatus(std::exchange(s.statusOnStart, {}));
}

void LobbyMenu::onInterfacePass() {
  if (!racesPanel || !racesPanel->activeInHierarchy()) return;
  for (const auto& b : roomButtons)
    if (b) b->object().setActive(false);
}

void LobbyMenu::showOutsideRoom() {
  show(carPanel, false);
  show(btStart, false);
  ClearPlayersGUI();
  auto* net = service();
  // Without a connection there are no rooms to offer, so the player is sent back to the nickname
  // page.
  if (!net || !net->connected()) {
    show(racesPanel, false);
    show(nickPanel, true);
    return;
  }
  show(nickPanel, false);
  if (messages) messages->object().setActive(false);
  show(racesPanel, true);
  // A room left takes the player out of the lobby too.
  if (!net->inLobby() && !net->inRoom()) net->joinLobby();
}

// --- nickname page -------------------------------------------------------------------------

void LobbyMenu::OnClickName() {
  show(nickPanel, true);
  if (messages) messages->object().setActive(false);
  show(racesPanel, false);
}

void LobbyMenu::EnteredNickname() {
  auto* net = service();
  if (!net) {
    setStatus("No room service in this game");
    return;
  }
  // The name is set before connecting, and createOwnRoom() later reads it back from the service. A
  // missing input field gives an empty name.
  net->setNickName(edtNickname ? edtNickname->text : std::string{});
  if (net->connected()) {
    // Already connected (a name changed, or offline mode): no connection to wait for.
    onConnected();
    return;
  }
  net->connect();
  setStatus("Connecting...");
}

// --- rooms page ------------------------------------------------------------------------------

void LobbyMenu::createOwnRoom() {
  // The room is created under the player's nick name and holds kRoomSize players, which matches
  // spawn slots 0 to 3.
  if (auto* net = service()) net->createRoom(net->nickName(), net::RoomOptions{lobby::kRoomSize, true, true});
}

void LobbyMenu::CreateGame() {
  createOwnRoom();
  setStatus("Creating your room...");
}

void LobbyMenu::joinRandomRoom() {
  if (auto* net = service()) net->joinRandomRoom();
}

void LobbyMenu::OnClickBack() {
  // An offline room is not left here; the home page opens in either case.
  if (auto* net = service(); net && net->inRoom() && !net->offlineMode()) {
    net->leaveRoom();
    showOutsideRoom();
  }
  if (auto* pages = engine().service<MenuPages>()) pages->backHome();
}

void LobbyMenu::ResetToMenu() { backToLobby(engine()); }

// --- room page -------------------------------------------------------------------------------

void LobbyMenu::showCar() {
  const auto at = static_cast<std::size_t>(carIndex);
  // An index outside carTextures leaves the picture as it was.
  if (carSprite && carIndex >= 0 && at < carTextures.size()) carSprite->texture = carTextures[at];
}

namespace {
// One step forward (+1) or back (-1) through `count` choices, round at either end.
std::int32_t stepped(std::int32_t index, int by, std::int32_t count) {
  // With 5 choices, 4 + 1 gives 5 % 5 = 0, and 0 - 1 gives -1, which becomes 4. The count must be
  // above zero because of the remainder; both callers return early on an empty list.
  const std::int32_t next = index + by;
  return next < 0 ? count - 1 : next % count;
}
}  // namespace

void LobbyMenu::stepCar(int by) {
  const auto cars = static_cast<std::int32_t>(carTextures.size());
  if (cars == 0) return;
  carIndex = stepped(carIndex, by, cars);
  showCar();
  // Car and spawn slot are written together, so the slot already held is passed along with the new
  // car.
  if (auto* net = service()) SetCustomProperties(net->localActor(), carIndex, localSpawn());
}

// Only the index changes here; sendTrack() hands it to UpdateTrack, by remote call where there is
// an identity.
void LobbyMenu::stepTrack(int by) {
  const auto tracks = static_cast<std::int32_t>(trackTextures.size());
  if (tracks == 0) return;
  trackIndex = stepped(trackIndex, by, tracks);
  sendTrack();
}

void LobbyMenu::NextCar() { stepCar(1); }
void LobbyMenu::PreviousCar() { stepCar(-1); }
void LobbyMenu::NextTrack() { stepTrack(1); }
void LobbyMenu::PreviousTrack() { stepTrack(-1); }

// Without a network identity the choice is applied directly, in this game only.
void LobbyMenu::sendTrack() {
  if (auto* id = identity())
    id->call(calls::UpdateTrack, trackIndex);
  else
    UpdateTrack(trackIndex);
}

// The draw is made once, by the caller, and its result is sent. Drawing in LoadRace instead would
// let each peer pick a different track.
void LobbyMenu::CallLoadRace() {
  if (k.empty()) {
    engine().log().write("lobby: no race tracks to draw from");
    return;
  }
  const int index = engine().random().range(0, static_cast<int>(k.size()));
  // The value stored in k is sent, not its position: with k holding 3 and 5, index 1 sends 5.
  const std::int32_t n = k[static_cast<std::size_t>(index)];
  if (auto* id = identity())
    id->call(calls::LoadRace, n);
  else
    engine().log().write("lobby: no network identity to start the race through");
}

// Blanks every player line that has a label; entries without a "Text" child or a label are passed
// over.
void LobbyMenu::ClearPlayersGUI() {
  for (const auto& menu : playerMenus) {
    if (!menu) continue;
    if (auto text = menu->findChild("Text"))
      if (auto label = text->getComponent<TextLabel>()) label->text = "";
  }
}

void LobbyMenu::UpdatePlayerList() {
  engine().log().write("updating");
  // Clearing comes before the room check, so lines of players who left vanish, and outside a room
  // the list stays blank.
  ClearPlayersGUI();
  auto* net = service();
  if (!net || !net->room()) return;
  const auto& players = net->room()->players;
  // An empty list keeps the total stored before.
  if (!players.empty())
    engine().preferences().setInt(prefkeys::TotalPlayer, static_cast<int>(players.size()));
  std::size_t n = 0;
  for (const auto& p : players) {
    // Players beyond the available lines are not shown, though the stored total counts them.
    if (n >= playerMenus.size()) break;
    const Handle<SceneObject>& menu = playerMenus[n];
    ++n;
    // n has already moved on, so a player without a "car" property keeps his number but leaves his
    // line blank: if the second of three has none, the list shows Player 1, a gap and Player 3.
    if (!net::findProperty(p.properties, "car") || !menu) continue;
    if (auto text = menu->findChild("Text"))
      if (auto label = text->getComponent<TextLabel>())
        label->text = lobby::playerLine(static_cast<int>(n), p.nick);
  }
}

}  // namespace stuntline
