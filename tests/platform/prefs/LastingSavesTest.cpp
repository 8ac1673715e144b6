// Waiting for the platform's background save: a line asked for is logged only at the end
// of a frame that finds its save finished, once, and never while saves fail; each waits
// for its own save, not for the ones after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "platform/prefs/LastingSaves.hpp"

namespace stuntline::test {
namespace {

// Tickets count the requests; `savedThrough` is how many of them the finished saves cover.
struct FakeStorage : LastingStorage {
  explicit FakeStorage(const Ticket& savedThrough) : savedThrough_(savedThrough) {}
  Ticket requestSave() override { return ++requested; }
  bool saved(Ticket ticket) const override { return savedThrough_ >= ticket; }
  std::string where() const override { return "the fake storage"; }
  Ticket requested = 0;
  const Ticket& savedThrough_;
};

// One step: ask for a line to wait for a save, or end a frame with the saves finished
// through `savedThrough` and expect the lines logged then.
struct Step {
  std::string waitFor;  // empty: a frame
  LastingStorage::Ticket savedThrough = 0;
  std::vector<std::string> logged = {};
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::size_t unsavedAtEnd;
};

TEST(LastingSaves, LogsEachLineOnceItsSaveHasFinished) {
  const std::vector<Case> cases = {
      {"nothing before the save finishes, then the line once",
       {{"won"}, {"", 0, {}}, {"", 0, {}}, {"", 1, {"won"}}, {"", 1, {}}},
       0},
      {"a save that keeps failing: the line waits for good", {{"won"}, {"", 0, {}}, {"", 0, {}}}, 1},
      {"the first save covers the first request only",
       {{"won"}, {"bought"}, {"", 1, {"won"}}, {"", 1, {}}, {"", 2, {"bought"}}},
       0},
      {"one save covering both logs both, in the order asked",
       {{"won"}, {"bought"}, {"", 2, {"won", "bought"}}},
       0},
      {"a request after the save finished waits for the next save",
       {{"won"}, {"", 1, {"won"}}, {"bought"}, {"", 1, {}}, {"", 2, {"bought"}}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LastingStorage::Ticket savedThrough = 0;
    LastingSaves saves(std::make_unique<FakeStorage>(savedThrough));
    Engine engine;
    for (const Step& step : c.steps) {
      if (!step.waitFor.empty()) {
        saves.whenLasting(step.waitFor);
        continue;
      }
      savedThrough = step.savedThrough;
      engine.log().clear();
      saves.endOfFrame(engine);
      EXPECT_EQ(engine.log().lines(), step.logged);
    }
    EXPECT_EQ(saves.unsaved(), c.unsavedAtEnd);
  }
}

}  // namespace
}  // namespace stuntline::test
