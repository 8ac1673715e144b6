// The race's level manager: keeps the spawn points and this peer's current race bike,
// and after a crash puts a fresh one at the bike's restart marker (where the last
// checkpoint it passed moved it), or replays the track when none was passed.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "core/Fields.hpp"
#include "multiplayer/NetRaceManager.hpp"
#include "platform/net/RemoteCall.hpp"
#include "track/RaceLevel.hpp"

namespace stuntline {

class GameManager1 : public Component, public net::RemoteCallReceiver, public RaceLevel {
 public:
  static constexpr std::string_view kTypeName = "GameManager1";
  static constexpr int kTargetFrameRate = 40;

  bool isCheckPointCleard = false;
  Handle<SceneObject> Bike;
  Handle<SceneObject> oldBike;
  std::vector<Handle<SceneObject>> spawnPoints;
  Handle<NetRaceManager> raceManager;
  // The spawn slot this peer's bike was given (checked by the race manager).
  std::size_t slot = 0;

  static void describe(FieldList<GameManager1>& f) {
    f.field("Bike", &GameManager1::Bike)
        .field("spawnPoints", &GameManager1::spawnPoints)
        .field("raceManager", &GameManager1::raceManager);
  }

  static GameManager1* instance(const Engine& engine);
  static Vec3& newBikePos1(Engine& engine);

  void onCreate() override;
  void onFirstFrame() override;
  bool onRemoteCall(std::string_view name, const net::RemoteArgs& args,
                    const net::RemoteCallInfo& info) override;

  void GenrateNewBike() override;
  void replayRace() override;
  void bodyTriggerTrack();
  void checkpointEntered(SceneObject& rider, const Vec3& at) override;

 private:
  // A fresh race bike of this peer's in place of the current one.
  void replaceBike(const Vec3& position, const Quat& rotation);
};

struct GameManager1Statics {
  Handle<GameManager1> instance;
  Vec3 newBikePos1{0, 0, 0};
};

}  // namespace stuntline
