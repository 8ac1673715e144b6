// Plays tests/drive/physics_sandbox.drive headless and reads its dump: the cart rolled
// down the ramp and its five parts stayed together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Game.hpp"
#include "drive/DriveRunner.hpp"

namespace stuntline {
namespace {

// Looks an object up by its path in the dump and reads its position from a three-element array. A
// missing path is recorded as a failure but does not stop the test, so the remaining parts are
// still checked.
Vec3 positionOf(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path)
      return {o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()};
  ADD_FAILURE() << "no " << path << " in the dump";
  return {};
}

TEST(PhysicsSandbox, TheCartRollsDownTheRampInOnePiece) {
  const auto work =
      std::filesystem::temp_directory_path() / ("stuntline-sandbox-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const auto here = std::filesystem::current_path();
  // The script's dump is read back from the scratch folder, so the working directory has to be
  // that folder while the script runs. The previous one is kept in here and put back afterwards.
  std::filesystem::current_path(work);
  nlohmann::json start, end;
  {
    GameOptions options;
    options.headless = true;
    options.prefs = work / "prefs.db";
    options.logToStderr = false;
    Game game(options);
    game.boot();
    DriveRunner runner(game);
    installDriveCommands(runner);
    game.scenes().loadNow("PhysicsSandbox");
    // Taken before the first drive command, so it holds the cart as the scene places it, the pose
    // the final dump is measured against.
    start = runner.dump();
    std::ostringstream err;
    const int status = runner.run(readDriveScript(std::filesystem::path(STUNTLINE_TEST_SOURCE_DIR) /
                                                  "tests/drive/physics_sandbox.drive"),
                                  err);
    ASSERT_EQ(status, 0) << err.str();
    std::ifstream in(work / "physics_sandbox.json");
    ASSERT_TRUE(in);
    end = nlohmann::json::parse(in);
  }
  // Leave the folder before deleting it: some systems refuse to remove a current directory, and
  // later tests in this process would inherit a missing one. The game has already ended with the
  // block above, so its preference file is no longer in use.
  std::filesystem::current_path(here);
  std::filesystem::remove_all(work);

  const Vec3 from = positionOf(start, "Cart/Body"), to = positionOf(end, "Cart/Body");
  EXPECT_GT(to.x - from.x, 8) << "rolled along the track";
  EXPECT_LT(to.y, from.y - 3) << "rolled down the ramp";
  for (const char* part : {"Cart/RearFork", "Cart/FrontFork", "Cart/RearWheel", "Cart/FrontWheel"}) {
    SCOPED_TRACE(part);
    // Compares distances from the body instead of offsets, so that the cart tilting as a whole
    // does not count as a part coming loose. A wheel 1 unit from the body may end between 0.9 and
    // 1.1 units from it.
    const float before = glm::length(positionOf(start, part) - from);
    const float after = glm::length(positionOf(end, part) - to);
    EXPECT_NEAR(after, before, 0.1f) << "still attached";
    EXPECT_GT(positionOf(end, part).y, 0) << "above the track";
  }
}

}  // namespace
}  // namespace stuntline
