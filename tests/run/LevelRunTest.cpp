// The run's own rules: its requests reach the pages attached and only those (none: the
// request is refused), the pages of a controller that went are not taken for its
// successor's, the lean is held to the tuning range, a new controller's run starts clear
// but keeps the level and the lean, and which scene names are numbered levels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/LevelRun.hpp"

namespace stuntline {
namespace {

// Writes down every request, one line each.
class FakePages : public RunPages {
 public:
  std::vector<std::string> calls;
  void watchRide(const std::string& level, int number) override {
    calls.push_back("watch " + level + " " + std::to_string(number));
  }
  void putBikeBack() override { calls.emplace_back("put back"); }
  void startLoading() override { calls.emplace_back("load"); }
  Sequence loading() override {
    calls.emplace_back("loading");
    return {};
  }
  void showWatching(bool watching) override { calls.push_back(watching ? "watching" : "ridden"); }
  void coverWatching(bool covered) override { calls.push_back(covered ? "covered" : "uncovered"); }
  void showWinPageAgain() override { calls.emplace_back("win page"); }
  void leaveToMenu() override { calls.emplace_back("menu"); }
};

struct RequestCase {
  const char* what;
  std::function<bool(LevelRun&)> ask;
  const char* reaches;
};

const std::vector<RequestCase>& requests() {
  static const std::vector<RequestCase> cases = {
      {"watch a level", [](LevelRun& r) { return r.watchRide("Level12"); }, "watch Level12 12"},
      {"watch another scene", [](LevelRun& r) { return r.watchRide("LvlMultiplayer2"); },
       "watch LvlMultiplayer2 0"},
      {"put the bike back", [](LevelRun& r) { return r.putBikeBack(); }, "put back"},
      {"start loading", [](LevelRun& r) { return r.startLoading(); }, "load"},
      {"the loading sequence", [](LevelRun& r) { return r.loading().has_value(); }, "loading"},
      {"show watching", [](LevelRun& r) { return r.showWatching(true); }, "watching"},
      {"show ridden", [](LevelRun& r) { return r.showWatching(false); }, "ridden"},
      {"cover", [](LevelRun& r) { return r.coverWatching(true); }, "covered"},
      {"the win page again", [](LevelRun& r) { return r.showWinPageAgain(); }, "win page"},
      {"the menu", [](LevelRun& r) { return r.leaveToMenu(); }, "menu"},
  };
  return cases;
}

TEST(LevelRunRequests, EachReachesThePagesAttachedAndIsRefusedWithoutThem) {
  for (const auto& c : requests()) {
    LevelRun run;
    EXPECT_FALSE(run.shown());
    EXPECT_FALSE(c.ask(run)) << c.what << ": no pages to take it";

    auto pages = std::make_shared<FakePages>();
    run.attach(pages);
    EXPECT_TRUE(run.shown());
    EXPECT_TRUE(c.ask(run)) << c.what;
    EXPECT_EQ(pages->calls, std::vector<std::string>{c.reaches}) << c.what;
  }
}

TEST(LevelRunRequests, PagesThatWentOrWereReplacedTakeNothing) {
  LevelRun run;
  auto first = std::make_shared<FakePages>();
  auto second = std::make_shared<FakePages>();
  run.attach(first);
  run.attach(second);
  // The first controller goes after its successor came: the successor stays attached.
  run.detach(first.get());
  EXPECT_TRUE(run.putBikeBack());
  EXPECT_TRUE(first->calls.empty());
  EXPECT_EQ(second->calls, std::vector<std::string>{"put back"});

  // Pages freed without a word count as none.
  second.reset();
  EXPECT_FALSE(run.shown());
  EXPECT_FALSE(run.putBikeBack());

  // Detaching the pages attached leaves none.
  auto third = std::make_shared<FakePages>();
  run.attach(third);
  run.detach(third.get());
  EXPECT_FALSE(run.startLoading());
  EXPECT_TRUE(third->calls.empty());
}

TEST(LevelRunLean, HeldToTheTuningRange) {
  struct Case {
    std::optional<LeanRange> range;
    float set;
    float want;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {std::nullopt, 1.5f, 1.5f},  // no tuning control yet: as given
      {std::nullopt, -40.0f, -40.0f}, {LeanRange{0, 2}, 1.5f, 1.5f}, {LeanRange{0, 2}, 2.0f, 2.0f},
      {LeanRange{0, 2}, 7.0f, 2.0f},  // a ride file's lean beyond the control's reach
      {LeanRange{0, 2}, -1.0f, 0.0f}, {LeanRange{0, 2}, nan, 0.0f},  // not a number: the low end
      {LeanRange{2, 0}, 3.0f, 2.0f},                                 // a range given high end first
  };
  for (const auto& c : cases) {
    LevelRun run;
    if (c.range) run.setLeanRange(*c.range);
    run.setLean(c.set);
    EXPECT_FLOAT_EQ(run.lean(), c.want) << "set " << c.set;
  }
}

TEST(LevelRunLean, ANarrowerRangeHoldsTheLeanAlreadySet) {
  LevelRun run;
  run.setLean(1.8f);
  run.setLeanRange({0, 1});
  EXPECT_FLOAT_EQ(run.lean(), 1.0f);
}

TEST(LevelRunReset, ANewRunStartsClearAndKeepsTheLevelAndTheLean) {
  LevelRun run;
  run.currentLevelName = "Level4";
  run.currentLevel = 4;
  run.setLean(1.5f);
  run.isGameStart = run.multiPlayerMode = run.lossUnderWay = run.complete = run.isRepositionedBike = true;
  run.newBikePos = {40, 1, 0};
  run.clock.frame(2.0, true, false);
  run.clock.stop();

  run.reset();
  EXPECT_FALSE(run.isGameStart);
  EXPECT_FALSE(run.multiPlayerMode);
  EXPECT_FALSE(run.lossUnderWay);
  EXPECT_FALSE(run.complete);
  EXPECT_FALSE(run.isRepositionedBike);
  EXPECT_EQ(run.newBikePos, Vec3(0, 0, 0));
  EXPECT_EQ(run.clock.seconds(), 0);
  EXPECT_TRUE(run.clock.running()) << "a level entered without its loading page counts too";
  EXPECT_EQ(run.currentLevelName, "Level4");
  EXPECT_EQ(run.currentLevel, 4);
  EXPECT_FLOAT_EQ(run.lean(), 1.5f);
}

TEST(LevelSceneNumber, OnlyLevelAndDigitsIsANumberedLevel) {
  const std::pair<const char*, int> levels[] = {{"Level1", 1}, {"Level12", 12}, {"Level007", 7}};
  for (const auto& [name, number] : levels) EXPECT_EQ(levelSceneNumber(name), number) << name;
  // Too long a number is no level either.
  for (const char* name :
       {"Level", "Level1a", "Level-1", "level1", "StartScene", "LvlMultiplayer1", "Level99999999999"})
    EXPECT_EQ(levelSceneNumber(name), std::nullopt) << name;
}

}  // namespace
}  // namespace stuntline
