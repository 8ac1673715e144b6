// The shipped track plans laid out as the build lays them: what a rider can and cannot
// reach in them. A coin set in a container's plank (its centre in or under the board) is
// out of reach of any riding: the bike rides on the board above it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SceneWriter.hpp"
#include "TrackPlan.hpp"

namespace trackgen {
namespace {

namespace fs = std::filesystem;

// How far under a plank's top a coin's centre may lie and still be touched by a bike
// riding the plank (the board is 0.3 thick).
constexpr float kDeepestReachable = 0.25f;

std::vector<fs::path> shippedPlans() {
  std::vector<fs::path> plans;
  for (const auto& entry : fs::directory_iterator(fs::path(STUNTLINE_TEST_CONTENT_DIR) / "levels"))
    if (entry.path().extension() == ".track") plans.push_back(entry.path());
  return plans;
}

std::string text(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

const nlohmann::json* child(const nlohmann::json& o, const std::string& name) {
  if (!o.contains("children")) return nullptr;
  for (const auto& c : o["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

float axis(const nlohmann::json& o, const char* key, int k) {
  return o.contains(key) ? o[key][k].get<float>() : 0;
}

// A container's plank up to its top, as the line of the board's top face.
struct Board {
  float x0, y0, x1, y1;
  float topAt(float x) const { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); }
};

TEST(ShippedPlans, NoCoinIsSetInAContainersPlank) {
  const auto plans = shippedPlans();
  ASSERT_FALSE(plans.empty());
  for (const fs::path& file : plans) {
    SCOPED_TRACE(file.filename().string());
    const auto scene = writeScene(readPlan(text(file), file.string()));
    std::vector<Board> boards;
    std::vector<std::pair<std::string, nlohmann::json>> coins;
    for (const auto& o : scene["objects"]) {
      if (o.value("name", "") != "Track") continue;
      for (const auto& c : o["children"]) {
        if (c.value("tag", "") == "Coin") coins.emplace_back(c.value("name", ""), c);
        const auto* approach = child(c, "Approach");
        const auto* board = approach ? child(*approach, "Plank") : nullptr;
        if (!board) continue;
        const float x = axis(c, "position", 0) + axis(*approach, "position", 0);
        const float y = axis(c, "position", 1) + axis(*approach, "position", 1);
        const float angle = axis(*board, "rotation", 2) * 3.14159265f / 180;
        float length = 0;
        for (const auto& part : (*board)["components"])
          if (part.value("type", "") == "BoxCollider") length = part["size"][0].get<float>();
        boards.push_back({x, y, x + length * std::cos(angle), y + length * std::sin(angle)});
      }
    }
    for (const auto& [name, coin] : coins) {
      const float x = axis(coin, "position", 0), y = axis(coin, "position", 1);
      for (const Board& b : boards) {
        if (x < b.x0 || x > b.x1) continue;
        EXPECT_GE(y, b.topAt(x) - kDeepestReachable)
            << name << " at x " << x << " is set " << b.topAt(x) - y << " under a plank's top";
      }
    }
  }
}

}  // namespace
}  // namespace trackgen
