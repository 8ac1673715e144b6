// The scene a track plan becomes (see SceneWriter.hpp).
#include "SceneWriter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "RaceScene.hpp"
#include "WorldLook.hpp"
#include "WorldSky.hpp"

namespace trackgen {
namespace {

using nlohmann::json;

constexpr float kTrackWidth = 6;  // across the track (z)
constexpr float kBikeDrop =
    0.4f;  // the bike template's root (its wheel centres) sits this far above the ground
constexpr float kEarthDepth = 40;       // the ground's near side is drawn this far down, off the screen
constexpr float kPitDepth = 6;          // floors under gaps, so a short jump is never a fall forever
constexpr float kWaterDepth = 1.5f;     // the water in a pit, over its floor
constexpr float kGateHeight = 6;        // checkpoint and finish gates
constexpr float kStationSide = 4.8f;    // a fuel station stands this far behind the track (z)
constexpr float kRampTriggerLead = 30;  // a drop ramp falls when the bike comes this close
constexpr float kRaisedRamp = 84;       // degrees a drop ramp stands up before it falls
constexpr float kPlank = 0.3f;          // a ramp plank's thickness
constexpr float kContainerRampRun = 5;  // a container's plank runs 5 along for each 1 up
constexpr float kPlinth = 0.8f;         // a tipping container rests this high on its plinth
constexpr float kTip = 6;               // degrees a tipping container leans forward

json vec(float x, float y, float z) { return json::array({x, y, z}); }

float degrees(float radians) { return radians * 180 / std::numbers::pi_v<float>; }

json profileJson(const std::vector<Point>& profile) {
  json out = json::array();
  for (const auto& p : profile) out.push_back(vec(p.x, p.y, 0));
  return out;
}

// A stretch of ground drawn in the world's textures, darkened by `shade` (a pit's floor).
json groundObject(const std::string& name, const std::vector<Point>& profile, const World& world,
                  float shade = 1) {
  return {{"name", name},
          {"tag", "Ground"},
          {"layer", "Track"},
          {"components", json::array({{{"type", "MeshCollider"},
                                       {"profile", profileJson(profile)},
                                       {"width", kTrackWidth},
                                       {"friction", 1.0}},
                                      look::surface(profileJson(profile), kTrackWidth, world, shade)})},
          {"children", look::bank(profileJson(profile), kTrackWidth, kEarthDepth, world)}};
}

json renderer(const char* mesh, const char* colour) {
  return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", colour}};
}

// A box drawn with no collider, at a local position, sized by its scale.
json look(const std::string& name, json position, json size, const char* colour, json rotation = nullptr) {
  json o = {{"name", name},
            {"position", std::move(position)},
            {"scale", std::move(size)},
            {"components", json::array({renderer("box", colour)})}};
  if (!rotation.is_null()) o["rotation"] = std::move(rotation);
  return o;
}

// A box of w x h x d centred at (x, y): a collider sized by the object's scale, drawn
// unless `visible` is false.
json box(const std::string& name, const std::string& tag, float x, float y, float w, float h, float d,
         bool trigger, const char* colour, bool visible = true) {
  json components = json::array({{{"type", "BoxCollider"}, {"isTrigger", trigger}}});
  if (visible) components.push_back(renderer("box", colour));
  return {{"name", name},
          {"tag", tag},
          {"position", vec(x, y, 0)},
          {"scale", vec(w, h, d)},
          {"components", components}};
}

json audio(const std::string& name, const std::string& clip, bool loop, float volume) {
  return {{"name", name},
          {"components", json::array({{{"type", "AudioSource"},
                                       {"clip", "sounds/" + clip + ".wav"},
                                       {"loop", loop},
                                       {"playOnAwake", false},
                                       {"volume", volume}}})}};
}

// A pose track of a clip: times with local positions and rotations (Euler degrees).
json clip(const std::string& name, std::vector<float> times, const std::vector<json>& positions,
          const std::vector<json>& rotations) {
  json c = {{"type", "AnimationClip"}, {"name", name}, {"times", times}};
  if (!positions.empty()) c["positions"] = positions;
  if (!rotations.empty()) c["rotations"] = rotations;
  return c;
}

json coin(int n, const Point& at) {
  return {{"name", "Coin" + std::to_string(n)},
          {"tag", "Coin"},
          {"layer", "Pickup"},
          {"position", vec(at.x, at.y, 0)},
          {"components", json::array({{{"type", "CapsuleCollider"},
                                       {"radius", 0.5},
                                       {"height", 1.6},
                                       {"direction", 1},
                                       {"isTrigger", true}}})},
          {"children", json::array({{{"name", "Face"},
                                     {"rotation", vec(90, 0, 0)},
                                     {"scale", vec(0.8f, 0.1f, 0.8f)},
                                     {"components", json::array({renderer("cylinder", "#f2c230"),
                                                                 {{"type", "TyreRotator"},
                                                                  {"speed", 3},
                                                                  {"helecope", true},
                                                                  {"rotAxis", vec(0, 1, 0)}}})}}})}};
}

// A checkpoint gate whose own position is where a new bike's root is put, and its fuel
// station behind the track, whose stand pops up turning the first time the rider leaves.
void checkpoint(json& track, int n, const Point& at) {
  const std::string station = "FuelStation" + std::to_string(n);
  track.push_back(
      {{"name", "CheckPoint" + std::to_string(n)},
       {"tag", "CheckPoint"},
       {"position", vec(at.x, at.y + kBikeDrop, 0)},
       {"components",
        json::array({{{"type", "BoxCollider"},
                      {"size", vec(1, kGateHeight, kTrackWidth)},
                      {"center", vec(0, kGateHeight / 2 - kBikeDrop, 0)},
                      {"isTrigger", true}},
                     {{"type", "CheckPointManager"}, {"fuelStationStand", "Track/" + station + "/Stand"}}})},
       {"children", json::array({look::model("checkpoint.glb", vec(0, -kBikeDrop, 0), true, 180)})}});
  const std::vector<float> times{0, 0.4f, 0.8f, 1.2f, 1.4f};
  const std::vector<json> positions{vec(0, 0.6f, 0), vec(0, 2.5f, 0), vec(0, 2.5f, 0), vec(0, 2.5f, 0),
                                    vec(0, 2.3f, 0)};
  const std::vector<json> rotations{vec(0, 0, 0), vec(0, 120, 0), vec(0, 240, 0), vec(0, 360, 0),
                                    vec(0, 360, 0)};
  json stand = {
      {"name", "Stand"},
      {"position", vec(0, 0.6f, 0)},
      {"components", json::array({{{"type", "LegacyAnimation"}, {"clip", "Refuel"}},
                                  clip("Refuel", times, positions, rotations)})},
      {"children", json::array({look("Pole", vec(0, 0.4f, 0), vec(0.12f, 0.8f, 0.12f), "#d0d0d0"),
                                look("Sign", vec(0, 1, 0), vec(1.3f, 0.7f, 0.12f), "#ffc83c"),
                                look("Stripe", vec(0, 1, -0.07f), vec(1.1f, 0.18f, 0.02f), "#d64541")})}};
  track.push_back(
      {{"name", station},
       {"position", vec(at.x + 3, at.y, kStationSide)},
       {"children", json::array({look("Base", vec(0, 0.1f, 0), vec(3, 0.2f, 2), "#5b6b80"), stand})}});
}

// A wooden plank hinged at its foot (the object's origin), `length` long along its own x
// with its top face through the hinge, turned up by `angle` degrees.
json plank(const std::string& name, float length, float angle) {
  return {{"name", name},
          {"tag", "Ground"},
          {"rotation", vec(0, 0, angle)},
          {"components", json::array({{{"type", "BoxCollider"},
                                       {"size", vec(length, kPlank, 3)},
                                       {"center", vec(length / 2, -kPlank / 2, 0)},
                                       {"friction", 1.0}}})},
          {"children",
           json::array({look("Boards", vec(length / 2, -kPlank / 2, 0), vec(length, kPlank, 3), "#a67c4e"),
                        look("Edge", vec(length - 0.1f, 0.01f, 0), vec(0.2f, 0.02f, 3.02f), "#ffc83c")})}};
}

// A plank's boards in wood, its lip in warning stripes.
json woodenPlank(json plank) {
  look::paintChild(plank, "Boards", "wood", 2.5f, "#ffffff");
  look::paintChild(plank, "Edge", "hazard", 0.6f, "#ffffff");
  return plank;
}

// A plank from the ground at `foot` up to `rise` above it, `run` further on.
json ramp(const std::string& name, const Point& foot, float run, float rise) {
  // The hinge sits a little under the ground, so the plank's top meets the ground flush.
  return {{"name", name},
          {"position", vec(foot.x, foot.y - 0.05f, 0)},
          {"children", json::array({woodenPlank(plank("Plank", std::hypot(run, rise + 0.05f),
                                                      degrees(std::atan2(rise + 0.05f, run))))})}};
}

// A container standing on `at`, with a plank up to its top to ride onto it. The first
// touch makes a sinking one sink to a third of its height, and a tipping one, which rests
// on a plinth under its middle like a see-saw, tip forward.
json container(int n, const Marker& m) {
  const bool tips = m.motion == Marker::Motion::Tip;
  const float base = tips ? kPlinth : 0;
  json o = {
      {"name", "Container" + std::to_string(n)},
      {"position", vec(0, base, 0)},
      {"components", json::array({{{"type", "BoxCollider"},
                                   {"size", vec(m.width, m.height, 3)},
                                   {"center", vec(0, m.height / 2, 0)}}})},
      {"children", json::array({look("Box", vec(0, m.height / 2, 0), vec(m.width, m.height, 3), "#b04030"),
                                look("Band", vec(0, m.height * 0.75f, -1.51f),
                                     vec(m.width * 0.9f, m.height * 0.12f, 0.02f), "#e8e0d0")})}};
  auto& components = o["components"];
  if (m.motion == Marker::Motion::Sink) {
    const float depth = -m.height * 2 / 3;
    components.push_back({{"type", "Animator"}, {"parameters", {"IsDown"}}, {"clips", {"Down"}}});
    components.push_back(
        clip("Down", {0, 0.5f, 1.2f}, {vec(0, 0, 0), vec(0, depth * 0.3f, 0), vec(0, depth, 0)}, {}));
    components.push_back({{"type", "ContainerAnimation"}});
  } else if (tips) {
    components.push_back({{"type", "Animator"}, {"parameters", {"IsRotate"}}, {"clips", {"Rotate"}}});
    components.push_back(
        clip("Rotate", {0, 0.6f, 0.8f, 1}, {},
             {vec(0, 0, 0), vec(0, 0, -kTip - 1), vec(0, 0, -kTip + 0.5f), vec(0, 0, -kTip)}));
    components.push_back({{"type", "ContainerRotateAnimationControl"}});
  }
  look::paintChild(o, "Box", "metal", 3, nullptr);
  // Clips move the object in its parent's frame: the container sits in a holder at its
  // place, so that its clip's poses are offsets from there, with its plank beside it.
  const float top = base + m.height;
  const float run = top * kContainerRampRun;
  json children = json::array({o, ramp("Approach", {-m.width / 2 - run, 0}, run, top)});
  if (tips) {
    json plinth = look("Plinth", vec(0, kPlinth / 2, 0), vec(m.width * 0.25f, kPlinth, 2.6f), "#5b6b80");
    look::paint(plinth, "rock", 1.5f, "#c8c0b8");
    plinth["components"].push_back({{"type", "BoxCollider"}});
    children.push_back(plinth);
  }
  return {{"name", "Container" + std::to_string(n) + "Place"},
          {"position", vec(m.at.x, m.at.y, 0)},
          {"children", children}};
}

// A plank ramp hinged at its foot, standing raised; a ramp trigger ahead of it drops it
// into place.
void dropRamp(json& track, int n, const Marker& m) {
  const std::string name = "DropRamp" + std::to_string(n);
  json placed = ramp(name, m.at, m.width, m.height);
  json& board = placed["children"][0];
  const float angle = board["rotation"][2].get<float>();
  const std::vector<json> rotations{vec(0, 0, kRaisedRamp), vec(0, 0, angle), vec(0, 0, angle + 5),
                                    vec(0, 0, angle)};
  board["rotation"] = vec(0, 0, kRaisedRamp);
  board["components"].push_back({{"type", "LegacyAnimation"}, {"clip", "Drop"}});
  board["components"].push_back(clip("Drop", {0, 0.55f, 0.7f, 0.85f}, {}, rotations));
  track.push_back(placed);
  track.push_back({{"name", name + "Trigger"},
                   {"tag", "RampTrigger"},
                   {"position", vec(m.at.x - kRampTriggerLead, m.at.y + kGateHeight / 2, 0)},
                   {"scale", vec(2, kGateHeight, kTrackWidth)},
                   {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                               {{"type", "RampDownAnimatorControl"},
                                                {"rampDown", "Track/" + name + "/Plank"}}})}});
}

// A pad on the ground and, `reach` further on, a container lying across the track that
// turns up out of the way about its far end once anything touches the pad.
void liftGate(json& track, int n, const Marker& m, float gateGround) {
  const std::string gate = "LiftGate" + std::to_string(n);
  constexpr float kGateLength = kTrackWidth + 1, kGateHeightUp = 1.4f, kGateThickness = 1.6f;
  track.push_back({{"name", gate + "Pad"},
                   {"position", vec(m.at.x + 1, m.at.y + 0.02f, 0)},
                   {"components", json::array({{{"type", "BoxCollider"}, {"size", vec(2, 0.06f, 2.5f)}},
                                               {{"type", "ContainerRotateUp"},
                                                {"ContainerToRotate", "Track/" + gate + "/Arm"}}})},
                   {"children", json::array({look("Plate", vec(0, 0, 0), vec(2, 0.06f, 2.5f), "#ffc83c")})}});
  const float far = kGateLength / 2;
  json arm = {
      {"name", "Arm"},
      {"components",
       json::array({{{"type", "BoxCollider"},
                     {"size", vec(kGateThickness, kGateHeightUp, kGateLength)},
                     {"center", vec(0, kGateHeightUp / 2, -far)}},
                    {{"type", "Animator"}, {"parameters", {"IsUp"}}, {"clips", {"Up"}}},
                    clip("Up", {0, 0.6f, 0.8f}, {}, {vec(0, 0, 0), vec(95, 0, 0), vec(90, 0, 0)})})},
      {"children", json::array({look("Box", vec(0, kGateHeightUp / 2, -far),
                                     vec(kGateThickness, kGateHeightUp, kGateLength), "#2f80d1"),
                                look("Band", vec(-kGateThickness / 2 - 0.01f, kGateHeightUp * 0.7f, -far),
                                     vec(0.02f, 0.2f, kGateLength * 0.9f), "#e8e0d0")})}};
  look::paintChild(arm, "Box", "metal", 3, nullptr);
  // The hinge is the container's far bottom edge, beside the track.
  track.push_back({{"name", gate},
                   {"position", vec(m.at.x + m.reach, gateGround, far)},
                   {"children", json::array({arm})}});
}

// The end-of-level camera flight: from behind the finish gate, out to the side and along
// the run-out after the coasting bike, up to the rise it stops on; held at its last pose.
json cutScene(const Point& finish) {
  const float x = finish.x, y = finish.y;
  json times = json::array({0, 2, 4, 6});
  json positions = json::array({vec(x - 10, y + 3, -14), vec(x + 15, y + 6, -20), vec(x + 50, y + 12, -22),
                                vec(x + 105, y + 16, -20)});
  json rotations = json::array({vec(8, 30, 0), vec(12, 20, 0), vec(15, 15, 0), vec(20, 10, 0)});
  return {{"type", "TimelinePlayer"},
          {"times", times},
          {"positions", positions},
          {"rotations", rotations},
          {"holdAtEnd", true}};
}

}  // namespace

json writeScene(const Plan& plan) {
  const World& world = look::worldOf(plan);
  json objects = json::array();
  const Marker* finish = nullptr;
  for (const auto& m : plan.markers)
    if (m.kind == Marker::Kind::Finish) finish = &m;

  json camera = {{"type", "Camera"}};
  camera.update(look::skyFields(world));
  objects.push_back(
      {{"name", "Main Camera"},
       {"tag", "MainCamera"},
       {"position", vec(plan.startX, plan.groundAt(plan.startX) + 2, -8)},
       {"children", json::array({look::skyPieces(world, plan.level)})},
       {"components", json::array({camera,
                                   {{"type", "SideFollow"},
                                    {"target", "BikeFollower"},
                                    {"distance", 8},
                                    {"airDistance", 11},
                                    {"height", 1},
                                    {"lookAhead", 2.5},
                                    {"aheadSpeed", 12}},
                                   {{"type", "AudioListener"}},
                                   cutScene(finish ? finish->at : Point{}),
                                   {{"type", "CMScript"}, {"playableDirector", "Main Camera"}}})}});
  objects.push_back(look::sunLight(world));

  json sound = {
      {"name", "Sound"},
      {"components", json::array({{{"type", "SoundManger"},
                                   {"engineSound", "Sound/Engine"},
                                   {"crackSound", "Sound/Crack"},
                                   {"crowdSound", "Sound/Crowd"},
                                   {"hitSound", "Sound/Hit"},
                                   {"coinSound", "Sound/Coin"},
                                   {"starsSound", "Sound/Stars"},
                                   {"checkPointSound", "Sound/CheckPoint"},
                                   {"tireLandSound", "Sound/TyreLanding"}}})},
      {"children", json::array({audio("Engine", "engine_loop", true, 0.6f), audio("Crack", "crash", false, 1),
                                audio("Crowd", "crowd", false, 0.8f), audio("Hit", "hit", false, 1),
                                audio("Coin", "coin", false, 0.8f), audio("Stars", "star", false, 1),
                                audio("CheckPoint", "checkpoint", false, 0.8f),
                                audio("TyreLanding", "tyre_landing", false, 1)})}};
  objects.push_back(sound);

  // The follower the camera looks at: it keeps to the bike's body without turning.
  objects.push_back({{"name", "BikeFollower"},
                     {"components", json::array({{{"type", "BikePos"}, {"bike", "Bike/Body"}}})}});
  objects.push_back({{"name", "Bike"},
                     {"template", "Bike"},
                     {"position", vec(plan.startX, plan.groundAt(plan.startX) + kBikeDrop, 0)}});
  // The catch far under the level that puts to rest what falls off it (it sizes itself
  // from the level's ground when the level starts).
  objects.push_back({{"name", "FallCatch"}, {"components", json::array({{{"type", "FallCatcher"}}})}});
  // The level manager regenerates the bike from its template after a loss.
  objects.push_back(
      {{"name", "GameManager"},
       {"components", json::array({{{"type", "GameManager"}, {"Bike", "Bike"}, {"oldBike", "Bike"}}})}});

  json track = json::array();
  int n = 0;
  for (const auto& s : plan.sections) {
    ++n;
    std::string name = "Ground" + std::to_string(n);
    track.push_back(groundObject(name, s.profile, world));
  }
  // Pit floors under the gaps between sections, with water that ends a run, and walls at
  // both ends of the track.
  for (std::size_t i = 1; i < plan.sections.size(); ++i) {
    const Point a = plan.sections[i - 1].profile.back(), b = plan.sections[i].profile.front();
    const float floor = std::min(a.y, b.y) - kPitDepth;
    track.push_back(
        groundObject("Pit" + std::to_string(i), {{a.x - 0.5f, floor}, {b.x + 0.5f, floor}}, world, 0.65f));
    json water = box("PitWater" + std::to_string(i), "World", (a.x + b.x) / 2, floor + kWaterDepth / 2,
                     b.x - a.x, kWaterDepth, kTrackWidth, true, "#2a6fb0");
    look::paint(water, "water", 0, "#ffffff");
    track.push_back(water);
    track.push_back(look::pitWarnings(static_cast<int>(i), a, b, floor, kTrackWidth));
    // The pit's sides, from its floor up to the ground on either side, so nothing rolls
    // off the floor into the space under the track. A side stands under the last half
    // metre of ground before the edge, so its top is the lowest point of that ground: on
    // a kicker's slope a top at the edge's height would stand proud of the ground below
    // the lip as a step that throws the bike.
    const std::pair<Point, const char*> sides[] = {{a, "A"}, {b, "B"}};
    for (const auto& [edge, side] : sides) {
      const float away = edge.x == a.x ? -1.0f : 1.0f;
      const float x = edge.x + away * 0.25f;
      float top = edge.y;
      for (int k = 1; k <= 10; ++k) top = std::min(top, plan.groundAt(edge.x + away * 0.05f * k));
      json wall = box("PitWall" + std::to_string(i) + side, "Untagged", x, (floor + top) / 2, 0.5f,
                      top - floor, kTrackWidth, false, "#4b3f2f");
      wall["layer"] = "Track";
      look::paint(wall, std::string(world.wall).c_str(), 3, "#ffffff");
      track.push_back(wall);
    }
  }
  const Point first = plan.sections.front().profile.front(), last = plan.sections.back().profile.back();
  // Thick enough that a bike running into them flat out does not go through in one step.
  constexpr float kEndWall = 4;
  json startWall = box("StartWall", "Untagged", first.x - kEndWall / 2, first.y + 5, kEndWall, 10,
                       kTrackWidth, false, "#555555");
  json endWall = box("EndWall", "Untagged", last.x + kEndWall / 2, last.y + 5, kEndWall, 10, kTrackWidth,
                     false, "#555555");
  look::paint(startWall, std::string(world.bank).c_str(), 6, "#ffffff");
  look::paint(endWall, std::string(world.bank).c_str(), 6, "#ffffff");
  track.push_back(startWall);
  track.push_back(endWall);

  int coins = 0, checkpoints = 0, containers = 0, ramps = 0, gates = 0, hints = 0;
  for (const auto& m : plan.markers) {
    switch (m.kind) {
      case Marker::Kind::Coin:
        track.push_back(coin(++coins, m.at));
        break;
      case Marker::Kind::CheckPoint:
        checkpoint(track, ++checkpoints, m.at);
        break;
      case Marker::Kind::Container:
        track.push_back(container(++containers, m));
        break;
      case Marker::Kind::DropRamp:
        dropRamp(track, ++ramps, m);
        break;
      case Marker::Kind::LiftGate:
        liftGate(track, ++gates, m, plan.groundAt(m.at.x + m.reach));
        break;
      case Marker::Kind::Hint:
        track.push_back(look::hintSign(++hints, m.at, kTrackWidth, m.text));
        break;
      case Marker::Kind::Finish: {
        json gate = box("Finish", "Finish", m.at.x, m.at.y + kGateHeight / 2, 1, kGateHeight, kTrackWidth,
                        true, "#ffffff", false);
        gate["components"].push_back({{"type", "FinishLine"}});
        track.push_back(gate);
        track.push_back({{"name", "FinishGate"},
                         {"position", vec(m.at.x, m.at.y, 0)},
                         {"children", json::array({look::model("finish.glb", vec(0, 0, 0))})}});
        break;
      }
    }
  }
  objects.push_back({{"name", "Track"}, {"children", track}});
  objects.push_back(look::scenery(plan, kTrackWidth));
  if (plan.race) return raceScene(plan, std::move(objects));
  return {{"objects", objects}};
}

}  // namespace trackgen
