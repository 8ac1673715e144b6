// The objects of a race track (see RaceScene.hpp).
#include "RaceScene.hpp"

#include <string>

namespace trackgen {
namespace {

using nlohmann::json;

constexpr float kBikeDrop = 0.4f;   // a bike's root sits this far above the ground
constexpr float kGridStep = 4.5f;   // each slot this much further back (a bike and a gap)
constexpr float kGridWidth = 0.3f;  // and this much further across the track (z)
constexpr int kRaceManagerIdentity = 1;
constexpr int kLevelManagerIdentity = 2;

json vec(float x, float y, float z) { return json::array({x, y, z}); }

}  // namespace

json raceScene(const Plan& plan, json objects) {
  json kept = json::array();
  for (auto& o : objects) {
    const std::string name = o.value("name", "");
    if (name == "Bike" || name == "GameManager") continue;
    // The camera's follower waits for the race manager to point it at the spawned bike.
    if (name == "BikeFollower") o["components"][0].erase("bike");
    kept.push_back(std::move(o));
  }
  json slots = json::array(), refs = json::array();
  for (int i = 0; i < kRaceSpawnPoints; ++i) {
    const float x = plan.startX - kGridStep * static_cast<float>(i);
    const float z = kGridWidth * (1.5f - static_cast<float>(i));
    slots.push_back(
        {{"name", "Spawn" + std::to_string(i)}, {"position", vec(x, plan.groundAt(x) + kBikeDrop, z)}});
    refs.push_back("Spawns/Spawn" + std::to_string(i));
  }
  kept.push_back({{"name", "Spawns"}, {"children", slots}});
  kept.push_back(
      {{"name", "GameManager1"},
       {"components",
        json::array({{{"type", "NetworkIdentity"}, {"sceneIdentity", kLevelManagerIdentity}},
                     {{"type", "GameManager1"}, {"spawnPoints", refs}, {"raceManager", "RaceManager"}}})}});
  kept.push_back(
      {{"name", "RaceManager"},
       {"components", json::array({{{"type", "NetworkIdentity"}, {"sceneIdentity", kRaceManagerIdentity}},
                                   {{"type", "NetRaceManager"}, {"spawnPoints", refs}}})}});
  return {{"objects", kept}};
}

}  // namespace trackgen
