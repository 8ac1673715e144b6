// The scene a track plan becomes (see SceneWriter.hpp).
#include "SceneWriter.hpp"

#include <string>

namespace trackgen {
namespace {

using nlohmann::json;

constexpr float kTrackWidth = 6;  // across the track (z)
constexpr float kBikeDrop =
    0.4f;                       // the bike template's root (its wheel centres) sits this far above the ground
constexpr float kPitDepth = 6;  // floors under gaps, so a short jump is never a fall forever

json vec(float x, float y, float z) { return json::array({x, y, z}); }

json profileJson(const std::vector<Point>& profile) {
  json out = json::array();
  for (const auto& p : profile) out.push_back(vec(p.x, p.y, 0));
  return out;
}

json groundObject(const std::string& name, const std::vector<Point>& profile, const char* colour) {
  return {{"name", name},
          {"tag", "Ground"},
          {"layer", "Track"},
          {"components", json::array({{{"type", "MeshCollider"},
                                       {"profile", profileJson(profile)},
                                       {"width", kTrackWidth},
                                       {"friction", 1.0}},
                                      {{"type", "MeshRenderer"},
                                       {"mesh", "ribbon"},
                                       {"points", profileJson(profile)},
                                       {"width", kTrackWidth},
                                       {"color", colour}}})}};
}

json box(const std::string& name, const std::string& tag, float x, float y, float w, float h, float d,
         bool trigger, const char* colour, bool visible = true) {
  json components = json::array({{{"type", "BoxCollider"}, {"size", vec(w, h, d)}, {"isTrigger", trigger}}});
  if (visible) components.push_back({{"type", "MeshRenderer"}, {"mesh", "box"}, {"color", colour}});
  json o = {{"name", name}, {"tag", tag}, {"position", vec(x, y, 0)}, {"components", components}};
  if (visible) o["scale"] = vec(1, 1, 1);
  return o;
}

json audio(const std::string& name, const std::string& clip, bool loop, float volume) {
  return {{"name", name},
          {"components", json::array({{{"type", "AudioSource"},
                                       {"clip", "sounds/" + clip + ".wav"},
                                       {"loop", loop},
                                       {"playOnAwake", false},
                                       {"volume", volume}}})}};
}

}  // namespace

json writeScene(const Plan& plan) {
  json objects = json::array();

  objects.push_back({{"name", "Main Camera"},
                     {"tag", "MainCamera"},
                     {"position", vec(plan.startX - 18, plan.groundAt(plan.startX) + 4, -10)},
                     {"components", json::array({{{"type", "Camera"}},
                                                 {{"type", "SmoothFollow"},
                                                  {"target", "BikeFollower"},
                                                  {"distance", 18},
                                                  {"height", 4},
                                                  {"damping", 3}},
                                                 {{"type", "AudioListener"}}})}});
  objects.push_back({{"name", "Light"},
                     {"rotation", vec(50, -30, 0)},
                     {"components", json::array({{{"type", "DirectionalLight"}}})}});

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

  json track = json::array();
  int n = 0;
  for (const auto& s : plan.sections) {
    ++n;
    std::string name = "Ground" + std::to_string(n);
    track.push_back(groundObject(name, s.profile, "#7a6a4f"));
  }
  // Pit floors under the gaps between sections, and walls at both ends of the track.
  for (std::size_t i = 1; i < plan.sections.size(); ++i) {
    const Point a = plan.sections[i - 1].profile.back(), b = plan.sections[i].profile.front();
    const float floor = std::min(a.y, b.y) - kPitDepth;
    track.push_back(
        groundObject("Pit" + std::to_string(i), {{a.x - 0.5f, floor}, {b.x + 0.5f, floor}}, "#4b3f2f"));
    // The pit's sides, from its floor up to the edges of the ground on either side, so
    // nothing rolls off the floor into the space under the track.
    const std::pair<Point, const char*> sides[] = {{a, "A"}, {b, "B"}};
    for (const auto& [edge, side] : sides) {
      const float x = edge.x + (edge.x == a.x ? -0.25f : 0.25f);
      json wall = box("PitWall" + std::to_string(i) + side, "Untagged", x, (floor + edge.y) / 2, 0.5f,
                      edge.y - floor, kTrackWidth, false, "#4b3f2f");
      wall["layer"] = "Track";
      track.push_back(wall);
    }
  }
  const Point first = plan.sections.front().profile.front(), last = plan.sections.back().profile.back();
  track.push_back(
      box("StartWall", "Untagged", first.x - 0.5f, first.y + 5, 1, 10, kTrackWidth, false, "#555555"));
  track.push_back(
      box("EndWall", "Untagged", last.x + 0.5f, last.y + 5, 1, 10, kTrackWidth, false, "#555555"));

  int coins = 0, checkpoints = 0, containers = 0;
  for (const auto& m : plan.markers) {
    switch (m.kind) {
      case Marker::Kind::Coin: {
        json coin = {{"name", "Coin" + std::to_string(++coins)},
                     {"tag", "Coin"},
                     {"layer", "Pickup"},
                     {"position", vec(m.at.x, m.at.y, 0)},
                     {"rotation", vec(90, 0, 0)},
                     {"scale", vec(0.8f, 0.1f, 0.8f)},
                     {"components",
                      json::array({{{"type", "SphereCollider"}, {"radius", 0.6}, {"isTrigger", true}},
                                   {{"type", "MeshRenderer"}, {"mesh", "cylinder"}, {"color", "#f2c230"}},
                                   {{"type", "TyreRotator"}, {"speed", 3}}})}};
        track.push_back(coin);
        break;
      }
      case Marker::Kind::CheckPoint:
        track.push_back(box("CheckPoint" + std::to_string(++checkpoints), "CheckPoint", m.at.x, m.at.y + 3, 1,
                            6, kTrackWidth, true, "#30a0f2", false));
        break;
      case Marker::Kind::Container:
        track.push_back(box("Container" + std::to_string(++containers), "Untagged", m.at.x,
                            m.at.y + m.height / 2, m.width, m.height, 3, false, "#b04030"));
        break;
      case Marker::Kind::Finish:
        track.push_back(
            box("Finish", "Finish", m.at.x, m.at.y + 3, 1, 6, kTrackWidth, true, "#ffffff", false));
        break;
    }
  }
  objects.push_back({{"name", "Track"}, {"children", track}});
  return {{"objects", objects}};
}

}  // namespace trackgen
