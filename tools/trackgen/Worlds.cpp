// The table of worlds (see Worlds.hpp).
#include "Worlds.hpp"

#include <array>

namespace trackgen {
namespace {

// The hills model's two materials are green and grey-green; the tints turn them, times
// the texture laid over them, towards a world's colour.
// clang-format off
constexpr std::array<World, 7> kWorlds{{
    // A green meadow under a blue sky: pines, rocks and rolling hills.
    {"meadow", Kit::Meadow, false,
     {0.23f, 0.45f, 0.78f}, {0.78f, 0.87f, 0.95f}, 30, 520,
     {1, 0.97f, 0.9f}, 1, {0.35f, 0.38f, 0.45f}, 50, -30,
     {9, 8.5f, 6.5f}, {1.05f, 1.05f, 1.08f}, 5,
     "trackdirt", {1, 1, 1}, "earth", "verge", "rock", "grass", 30, {1, 1, 1},
     {2.5f, 2.0f, 3.8f}, {2.3f, 2.0f, 2.8f}, 1, "grass"},
    // A stone quarry in dusty light: cut benches, gravel, diggers and trucks.
    {"quarry", Kit::Quarry, false,
     {0.42f, 0.56f, 0.72f}, {0.86f, 0.84f, 0.78f}, 25, 420,
     {1, 0.93f, 0.8f}, 1, {0.4f, 0.38f, 0.36f}, 45, -40,
     {8, 7, 5}, {1, 0.98f, 0.94f}, 3,
     "gravel", {1, 1, 1}, "stone", "gravelverge", "stone", "gravel", 20, {0.85f, 0.82f, 0.78f},
     {2.35f, 1.8f, 2.3f}, {2.2f, 1.64f, 2.0f}, 1.2f, "stone"},
    // A red-rock canyon under a hot sun: mesas, arches, cacti and red sand.
    {"canyon", Kit::Canyon, false,
     {0.16f, 0.36f, 0.72f}, {0.96f, 0.78f, 0.58f}, 40, 600,
     {1, 0.9f, 0.75f}, 1.1f, {0.42f, 0.34f, 0.3f}, 40, -25,
     {9, 8, 6}, {1.1f, 1, 0.95f}, 2,
     "sand", {1, 1, 1}, "redrock", "sandverge", "redrock", "sand", 24, {0.95f, 0.9f, 0.88f},
     {2.3f, 2.0f, 3.0f}, {2.4f, 1.8f, 2.2f}, 1.4f, "redrock"},
    // A harbour by day: a concrete quay over the sea, cranes, stacked containers, ships.
    {"harbour", Kit::Harbour, false,
     {0.3f, 0.52f, 0.8f}, {0.8f, 0.88f, 0.94f}, 30, 560,
     {1, 0.97f, 0.92f}, 1, {0.36f, 0.4f, 0.48f}, 50, -35,
     {8, 8, 7}, {1.05f, 1.06f, 1.1f}, 6,
     "asphalt", {1.1f, 1.1f, 1.1f}, "concrete", "kerb", "concrete", "sea", 40, {0.85f, 1, 1.15f},
     {2.5f, 1.86f, 5.1f}, {2.2f, 1.8f, 3.9f}, 0.7f, "grass"},
    // The same harbour at night: a dark sky, the moon, lamps along the quay.
    {"harbour-night", Kit::Harbour, true,
     {0.02f, 0.03f, 0.09f}, {0.2f, 0.22f, 0.36f}, 30, 560,
     {0.62f, 0.7f, 0.95f}, 1, {0.24f, 0.26f, 0.38f}, 45, -20,
     {2.4f, 2.4f, 2.6f}, {0.22f, 0.24f, 0.32f}, 3,
     "asphalt", {1.1f, 1.1f, 1.1f}, "concrete", "kerb", "concrete", "sea", 40, {0.5f, 0.55f, 0.75f},
     {1.1f, 0.8f, 2.8f}, {1.0f, 0.75f, 2.4f}, 0.7f, "grass"},
    // A snowy mountain pass: white peaks, frosted pines, marker poles, a hut.
    {"pass", Kit::Pass, false,
     {0.36f, 0.52f, 0.76f}, {0.88f, 0.92f, 0.98f}, 25, 380,
     {1, 0.98f, 0.96f}, 1, {0.46f, 0.5f, 0.6f}, 40, -30,
     {9, 9, 8.5f}, {1, 1.02f, 1.06f}, 5,
     "snowtrack", {1, 1, 1}, "snowrock", "snowverge", "snowrock", "snow", 30, {1, 1, 1},
     {2.5f, 1.9f, 2.33f}, {2.5f, 1.9f, 2.33f}, 1.8f, "snow"},
    // An industrial yard at night: brick, asphalt, lit halls, chimneys, a city beyond.
    {"yard", Kit::Yard, true,
     {0.03f, 0.03f, 0.1f}, {0.36f, 0.22f, 0.32f}, 40, 620,
     {0.7f, 0.72f, 0.9f}, 0.95f, {0.24f, 0.23f, 0.32f}, 50, -20,
     {2.2f, 2.2f, 2.4f}, {0.25f, 0.2f, 0.26f}, 3,
     "asphalt", {1.15f, 1.15f, 1.15f}, "brick", "kerb", "brick", "asphalt", 16, {0.7f, 0.7f, 0.75f},
     {0.7f, 0.85f, 2.0f}, {0.6f, 0.75f, 1.8f}, 0.8f, "brick"},
}};
// clang-format on

}  // namespace

const World* findWorld(std::string_view name) {
  for (const World& w : kWorlds)
    if (w.name == name) return &w;
  return nullptr;
}

std::vector<std::string_view> worldNames() {
  std::vector<std::string_view> out;
  for (const World& w : kWorlds) out.push_back(w.name);
  return out;
}

}  // namespace trackgen
