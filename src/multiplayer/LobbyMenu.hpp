// The online lobby and room menu: the player names himself, connects to the room
// service, enters its lobby, creates or joins a room, sees the room's players, picks a
// car and browses the track pictures; the room's creator starts the race, which loads
// the same track scene on every peer.
//
// It lives on an object of the persistent interface that stays active while the lobby
// page is hidden, because the race's loading sequence runs on it after the page closes.
// Its network identity (a scene identity) carries the remote calls "UpdateTrack" and
// "LoadRace". Everything another peer sends (player properties, call arguments) is
// checked before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "platform/net/RemoteCall.hpp"
#include "platform/net/RoomEvents.hpp"

namespace stuntline {

class Image;
class TextInputField;
class TextLabel;
class RoomJoiner;
class LobbyMenu;
namespace net {
class NetworkService;
class NetworkIdentity;
}  // namespace net

// Per engine (LobbyMenu::statics): the lobby of the current interface, whether the next
// one made should open its page at once (the way back from a race), and what its status
// line then says (why the race ended, say).
struct LobbyStatics {
  Handle<LobbyMenu> instance;
  bool openOnStart = false;
  std::string statusOnStart;
};

class LobbyMenu : public Component, public net::RoomEventReceiver, public net::RemoteCallReceiver {
 public:
  static constexpr std::string_view kTypeName = "LobbyMenu";
  static LobbyStatics& statics(Engine& engine) { return engine.state<LobbyStatics>(); }

  // --- scene values and state, in declaration order --------------------------------------
  Handle<SceneObject> btStart;
  Handle<SceneObject> carPanel;
  Handle<SceneObject> nickPanel;
  Handle<SceneObject> racesPanel;
  std::vector<AssetPath> carTextures;
  AssetPath noCar;
  std::vector<Handle<RoomJoiner>> roomButtons;
  std::vector<Handle<SceneObject>> playerMenus;
  Handle<TextInputField> edtNickname;
  Handle<TextLabel> messages;
  std::vector<AssetPath> trackTextures;
  std::vector<Handle<SceneObject>> trackButtons;
  Handle<Image> trackSprite;
  std::int32_t carIndex = 0;
  std::int32_t trackIndex = 0;
  std::vector<int> k;
  // The room page's picture of the car chosen (carTextures[carIndex]).
  Handle<Image> carSprite;

  static void describe(FieldList<LobbyMenu>& f);

  void onCreate() override;
  void onFirstFrame() override;
  void onInterfacePass() override;
  void onDestroying() override;

  // --- control handlers --------------------------------------------------------------
  void OnClickName();
  void EnteredNickname();
  void CreateGame();
  void joinRandomRoom();
  void NextCar();
  void PreviousCar();
  void NextTrack();
  void PreviousTrack();
  void CallLoadRace();
  void UpdatePlayerList();
  // Leaves the room and brings the player back to the lobby page of the menu.
  void ResetToMenu();
  // The lobby's BACK: leaves any room, then the home page.
  void OnClickBack();

  // --- remote calls --------------------------------------------------------------------
  void UpdateTrack(std::int32_t index);
  void LoadRace(std::int32_t levelNum);
  bool onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                    const net::RemoteCallInfo& info) override;

  // --- room service events -----------------------------------------------------------
  void onRoomEvent(const net::RoomEvent& event) override;

  // The lobby's pages for a player who has just left a room in the menu: the rooms page
  // when still connected (entering the lobby again), else the nickname page.
  void showOutsideRoom();

 private:
  void onConnected();
  void onLobbyJoined();
  void onRandomJoinFailed();
  void onRoomCreated();
  void onRoomJoined();
  void onPlayerEntered(const net::Player& player);
  void onPlayerLeft();
  void onFailure(const net::RoomEvent& event);

  void ClearPlayersGUI();
  void SetCustomProperties(std::int32_t actor, std::int32_t car, std::int32_t position);
  void createOwnRoom();
  // The car or track one step on (+1) or back (-1), round at either end.
  void stepCar(int by);
  void stepTrack(int by);
  // The local player's stored spawn slot (0 when it holds none that is valid).
  std::int32_t localSpawn() const;
  void showCar();
  void setStatus(const std::string& text);
  void sendTrack();
  net::NetworkService* service() const;
  net::NetworkIdentity* identity() const;
  static void show(const Handle<SceneObject>& page, bool shown);
};

}  // namespace stuntline
