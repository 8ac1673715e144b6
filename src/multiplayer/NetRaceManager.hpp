// The race manager of a race track: spawns this peer's race bike at its spawn point,
// measures the track, announces the load ("ConfirmLoad"), lets the room host start a
// common countdown against the room clock once every peer has loaded or 5 s have passed
// ("StartCountdown"), shows the count and "GO!" on the status line and sets up the
// progress bars ("bodyTriggerTrack"). Riders tell each other their finish times, and the
// status line names each finisher's place ("2nd of 4"); each game ranks the finishes it
// was told of, those of other riders only when they can have been ridden.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "multiplayer/FinishClaim.hpp"
#include "multiplayer/RaceState.hpp"
#include "platform/net/RemoteCall.hpp"
#include "platform/net/RoomEvents.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/TextLabel.hpp"

namespace stuntline {

class BikeController;
namespace net {
class NetworkIdentity;
class NetworkService;
}  // namespace net

class NetRaceManager : public Component, public net::RemoteCallReceiver, public net::RoomEventReceiver {
 public:
  static constexpr std::string_view kTypeName = "NetRaceManager";
  static constexpr const char* kBikeTemplate = "Dirt Bike 2 1";
  // Seconds the host waits for slow peers, and from the countdown's send to the start.
  static constexpr float kLoadWait = 5;
  static constexpr double kCountdown = 4.0;
  static constexpr float kGoShown = 3;
  // Said on the status line, and by the lobby afterwards, when the room's connection is
  // lost during a race; the seconds it stands once this rider's ride is over.
  static constexpr const char* kConnectionLost = "Connection to the room lost";
  static constexpr float kLostShown = 3;

  float raceTime = 0;
  double startTimestamp = 0;
  int loadedPlayers = 0;
  RaceState state = RaceState::PRE_START;
  Handle<TextLabel> messagesGUI;
  std::vector<Handle<SceneObject>> spawnPoints;
  Handle<SceneObject> finishobject;
  float distance = 0;
  float coverDist = 0;
  std::vector<Handle<Slider>> trackSlider;
  std::vector<Handle<SceneObject>> bikes;
  Handle<SceneObject> bike;

  static void describe(FieldList<NetRaceManager>& f) {
    f.field("spawnPoints", &NetRaceManager::spawnPoints)
        .field("trackSlider", &NetRaceManager::trackSlider)
        .field("bikes", &NetRaceManager::bikes)
        .handler("ResetToMenu", &NetRaceManager::ResetToMenu);
  }

  static NetRaceManager* instance(const Engine& engine);

  void onCreate() override;
  void onFirstFrame() override;
  void onTick() override;
  bool onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                    const net::RemoteCallInfo& info) override;
  void onRoomEvent(const net::RoomEvent& event) override;
  void onDestroying() override;

  void ConfirmLoad();
  void StartCountdown(double timestamp);
  void StartRace();
  void bodyTriggerTrack();
  void ResetToMenu();

  // A rider (by actor) finished at room time t: the status line names his place.
  void riderFinished(std::int32_t actor, double t);
  // The straight distance from the start nearest the finish to the finish; 0 when the
  // track has no finish or no start.
  float shortestTrack() const;
  // What this game knows of a finish another rider reports for room time `claimed`.
  race::FinishReport finishReport(double claimed) const;
  // "1st", "2nd", "3rd", "4th", ...
  static std::string ordinal(int place);
  // The count shown with `remaining` seconds to the start: truncated toward zero, plus 1.
  static std::string countdownText(double remaining);

 private:
  void CreateCar();
  void CheckCountdown();
  net::NetworkIdentity* identity() const;
  net::NetworkService* net() const;
  void show(const std::string& text);
  std::string placeText(std::int32_t actor) const;
  // The room is gone: the ride goes on alone, unplaced, and once it is over (or if it
  // never started) the player is brought back to the lobby.
  void connectionLost(const net::RoomEvent& event);
  void whileDisconnected();
  bool ownRideOver() const;
  Handle<BikeController> ownBike() const;

  std::set<std::int32_t> confirmed_;         // the players whose "ConfirmLoad" counted
  std::map<std::int32_t, double> finishes_;  // actor -> room time of the finish
  std::string finishLine_;                   // the latest finisher's place, kept after "GO!"
  Handle<TextLabel> winTitle_;               // the win page's title while it names the place
  std::string winTitleText_;                 // its own text, put back when the race ends
  bool disconnected_ = false;                // the room's connection was lost
  float overFor_ = 0;                        // seconds since the ride was over, disconnected
  bool leaving_ = false;
};

struct NetRaceManagerStatics {
  Handle<NetRaceManager> instance;
};

}  // namespace stuntline
