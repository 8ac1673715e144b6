// The world's decoration around a level's solid parts (see WorldLook.hpp).
#include "WorldLook.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "LookParts.hpp"
#include "SetPieces.hpp"
#include "WorldProps.hpp"

namespace trackgen::look {
namespace {

using nlohmann::json;

constexpr float kVerge = 0.5f;         // the grassy band at the top of the bank
constexpr float kEarthTiling = 6;      // metres per repeat of the bank's earth
constexpr float kMeadowDrop = 8;       // the meadow lies this far under the lowest ground, below the pits
constexpr float kSceneryMargin = 320;  // scenery runs this far past both ends of the track
constexpr float kHillTiling = 30;      // metres per repeat of the texture on the hills

json vec(float x, float y, float z) { return json::array({x, y, z}); }

json texturedRenderer(const char* mesh, const char* texture, float tiling, const char* colour) {
  json r = {{"type", "MeshRenderer"},
            {"mesh", mesh},
            {"color", colour},
            {"texture", "textures/world/" + std::string(texture) + ".png"}};
  if (tiling > 0) r["tiling"] = tiling;
  return r;
}

// A box with no collider, textured, that casts no shadow (scenery and marks).
json decal(const std::string& name, json position, json size, const char* texture, float tiling,
           const char* colour = "#ffffff") {
  json r = texturedRenderer("box", texture, tiling, colour);
  r["castShadows"] = false;
  r["receiveShadows"] = false;
  return {{"name", name},
          {"position", std::move(position)},
          {"scale", std::move(size)},
          {"components", json::array({r})}};
}

json* rendererOf(json& object) {
  for (auto& c : object["components"])
    if (c["type"] == "MeshRenderer") return &c;
  return nullptr;
}

}  // namespace

const World& worldOf(const Plan& plan) {
  const World* w = findWorld(plan.world);
  return w ? *w : *findWorld(kDefaultWorld);
}

json surface(const json& points, float width, const World& world, float shade) {
  json r = texturedRenderer("ribbon", std::string(world.track).c_str(), 0, "#ffffff");
  r["color"] = parts::colour(parts::times(world.trackTint, shade));
  r["points"] = points;
  r["width"] = width;
  // The track takes the shadows of the bike and the things on it but casts none itself:
  // seen from the side its shadow falls on nothing that faces the sun, and as a caster
  // it would stretch the shadow's reach over the whole track, so that every pixel of the
  // track looked the shadow map up (checked on the pictures of every level: the same).
  r["castShadows"] = false;
  return r;
}

json bank(const json& points, float width, float depth, const World& world) {
  // Both bands lie just in front of the surface's near edge, the verge over the bank.
  json earth = texturedRenderer("bank", std::string(world.bank).c_str(), kEarthTiling, "#ffffff");
  earth["points"] = points;
  earth["width"] = width + 0.02f;
  earth["depth"] = depth;
  earth["castShadows"] = false;
  earth["receiveShadows"] = false;
  json verge = texturedRenderer("bank", std::string(world.verge).c_str(), 0, "#ffffff");
  verge["points"] = points;
  verge["width"] = width + 0.04f;
  verge["depth"] = kVerge;
  verge["castShadows"] = false;
  verge["receiveShadows"] = false;
  return json::array({{{"name", "Earth"}, {"components", json::array({earth})}},
                      {{"name", "Verge"}, {"components", json::array({verge})}}});
}

void paint(json& object, const char* texture, float tiling, const char* colour) {
  json* r = rendererOf(object);
  if (!r) return;
  (*r)["texture"] = "textures/world/" + std::string(texture) + ".png";
  if (tiling > 0) (*r)["tiling"] = tiling;
  if (colour) (*r)["color"] = colour;
}

void paintChild(json& object, const std::string& child, const char* texture, float tiling,
                const char* colour) {
  for (auto& c : object["children"])
    if (c["name"] == child) paint(c, texture, tiling, colour);
}

json model(const std::string& file, json position, bool castShadows, float turn) {
  return {
      {"name", "Model"},
      {"position", std::move(position)},
      {"rotation", vec(0, turn, 0)},
      {"components",
       json::array({{{"type", "MeshRenderer"}, {"model", "models/" + file}, {"castShadows", castShadows}}})}};
}

json pitWarnings(int n, const Point& a, const Point& b, float floor, float width) {
  const std::string name = "PitWarning" + std::to_string(n);
  const float near = -width / 2 - 0.06f;
  constexpr float kStripe = 0.4f;
  json marks = json::array();
  // The cliff edges, striped on the near face from the rim down to the floor.
  marks.push_back(decal("EdgeA", vec(a.x - kStripe / 2, (a.y + floor) / 2 - 0.05f, near),
                        vec(kStripe, a.y - floor - 0.1f, 0.02f), "hazard", 1));
  marks.push_back(decal("EdgeB", vec(b.x + kStripe / 2, (b.y + floor) / 2 - 0.05f, near),
                        vec(kStripe, b.y - floor - 0.1f, 0.02f), "hazard", 1));
  // A striped board on a post behind the track, a few metres before the drop.
  const float far = width / 2 + 0.8f;
  json sign = {{"name", "Sign"},
               {"position", vec(a.x - 4, a.y, far)},
               {"children",
                json::array({decal("Post", vec(0, 1, 0), vec(0.12f, 2, 0.12f), "metal", 2, "#9aa0a8"),
                             decal("Board", vec(0, 1.9f, -0.08f), vec(1.6f, 0.7f, 0.05f), "hazard", 1.2f)})}};
  marks.push_back(sign);
  return {{"name", name}, {"children", marks}};
}

json hintSign(int n, const Point& at, float width, const std::string& text) {
  // The board's middle stands this high over the ground: over the rider's head (about 2 m
  // up on the bike), so its line never lies over the bike on the screen.
  constexpr float kBoardHeight = 4.2f, kBoardTall = 1.1f;
  const float boardWide = 0.8f + 0.32f * static_cast<float>(text.size());
  const float far = width / 2 + 1.2f;
  const float postTall = kBoardHeight - kBoardTall / 2;
  json parts = json::array();
  for (const float side : {-1.0f, 1.0f})
    parts.push_back(decal(side < 0 ? "PostA" : "PostB", vec(side * (boardWide / 2 - 0.4f), postTall / 2, 0),
                          vec(0.14f, postTall, 0.14f), "wood", 2, "#8a6a48"));
  parts.push_back(decal("Frame", vec(0, kBoardHeight, 0.04f), vec(boardWide + 0.2f, kBoardTall + 0.2f, 0.06f),
                        "wood", 2, "#c89a5a"));
  parts.push_back(
      decal("Board", vec(0, kBoardHeight, -0.01f), vec(boardWide, kBoardTall, 0.05f), "metal", 3, "#1d3a5c"));
  return {{"name", "Hint" + std::to_string(n)},
          {"position", vec(at.x, at.y, far)},
          {"components", json::array({{{"type", "TrackHint"},
                                       {"text", text},
                                       {"boardCentre", vec(0, kBoardHeight, -0.05f)},
                                       {"boardSize", json::array({boardWide, kBoardTall})}}})},
          {"children", parts}};
}

json scenery(const Plan& plan, float width) {
  float first = std::numeric_limits<float>::max(), last = std::numeric_limits<float>::lowest();
  float lowest = std::numeric_limits<float>::max();
  for (const auto& s : plan.sections)
    for (const auto& p : s.profile) {
      first = std::min(first, p.x);
      last = std::max(last, p.x);
      lowest = std::min(lowest, p.y);
    }
  json out = json::array();
  if (first > last) return {{"name", "Scenery"}, {"children", out}};
  const World& world = worldOf(plan);
  const float meadow = lowest - kMeadowDrop;
  const float from = first - kSceneryMargin, to = last + kSceneryMargin;
  parts::Dice dice(plan.level);

  // The ground: from just behind the track to the far hills, under everything.
  constexpr float kMeadowNear = 4, kMeadowFar = 900;
  json ground =
      decal(world.kit == Kit::Meadow ? "Meadow" : "Ground",
            vec((from + to) / 2, meadow - 0.5f, (kMeadowNear + kMeadowFar) / 2),
            vec(to - from, 1, kMeadowFar - kMeadowNear), std::string(world.floor).c_str(), world.floorTiling);
  ground["components"][0]["color"] = parts::colour(world.floorTint);
  out.push_back(ground);

  // Two ranges of hills: far and big, hazed by the distance; nearer and smaller. The
  // perspective camera moves each the slower the farther it is. The world tints them (red
  // mesas, white peaks, a grey far shore) and sets how tall they stand.
  struct Range {
    const char* name;
    float z, scaleX, scaleY, scaleZ;
    Tint tint;
  };
  const Range ranges[] = {{"FarHills", 420, 7, 3.6f * world.hillHeight, 4, world.farHills},
                          {"NearHills", 150, 3, 1.6f * world.hillHeight, 2.5f, world.nearHills}};
  for (const auto& r : ranges) {
    const float span = 80 * r.scaleX * 0.92f;  // a little overlap between neighbours
    int k = 0;
    for (float x = from - dice.between(0, span * 0.5f); x < to + span; x += span) {
      ++k;
      const float z = r.z + dice.between(-10, 10),
                  turn = dice.between(-4, 4) + static_cast<float>(k % 2) * 180;
      const float tall = r.scaleY * dice.between(0.8f, 1.15f);
      json hill = parts::prop(std::string(r.name) + std::to_string(k), "hills.glb", vec(x, meadow - 0.5f, z),
                              turn, vec(r.scaleX, tall, r.scaleZ), r.tint);
      hill["components"][0]["texture"] = "textures/world/" + std::string(world.hillTexture) + ".png";
      hill["components"][0]["tiling"] = kHillTiling;
      out.push_back(hill);
    }
  }

  // The world's own things behind the track, and its set pieces at the start and finish.
  for (auto& p : worldProps(world, plan, width, meadow, dice)) out.push_back(std::move(p));
  const Point start{plan.startX, plan.groundAt(plan.startX)};
  out.push_back(startSet(world, start, width, meadow));
  for (const auto& m : plan.markers)
    if (m.kind == Marker::Kind::Finish) out.push_back(finishSet(world, m.at, width, meadow));
  // Drawn nearest first (set pieces, props, near hills, far hills, the ground), so that
  // the depth test skips what nearer things already cover.
  std::reverse(out.begin(), out.end());
  return {{"name", "Scenery"}, {"children", out}};
}

}  // namespace trackgen::look
